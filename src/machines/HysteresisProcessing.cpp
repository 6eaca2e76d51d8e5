#include "machines/HysteresisProcessing.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace
{
    // The model is written once, for a lane type V: plain double (one channel) or a pair of
    // doubles in one SSE2 register (both channels of a machine in one pass). Every operation is
    // element-wise, so each lane of a pair computes exactly what the scalar code computes.
    using Pair = double __attribute__ ((vector_size (16)));
    using PairBits = std::int64_t __attribute__ ((vector_size (16)));

    template <typename Mask, typename V>
    V select (Mask mask, V ifTrue, V ifFalse) noexcept
    {
        return mask ? ifTrue : ifFalse;
    }

    template <typename V>
    V absolute (V x) noexcept
    {
        return select (x < 0.0, -x, x);
    }

    bool anyFalse (bool mask) noexcept
    {
        return ! mask;
    }

    bool anyFalse (PairBits mask) noexcept
    {
        return (mask[0] & mask[1]) == 0;
    }

    /** 2^n for whole numbers n in the normal range, built from the exponent bits. */
    double powerOfTwo (double n) noexcept
    {
        const auto bits = static_cast<std::int64_t> (static_cast<std::int64_t> (n) + 1023) << 52;
        double result;
        std::memcpy (&result, &bits, sizeof (result));
        return result;
    }

    Pair powerOfTwo (Pair n) noexcept
    {
        const auto bits = (__builtin_convertvector(n, PairBits) + 1023) << 52;
        Pair result;
        std::memcpy (&result, &bits, sizeof (result));
        return result;
    }

    /** e^x for 0 <= x <= 40, to within a few units in the last place. */
    template <typename V>
    V exponential (V x) noexcept
    {
        // x = n ln2 + r with |r| <= ln2 / 2; the sum of the two ln2 parts is exact in n ln2.
        const V shifter = V {} + 6755399441055744.0; // 1.5 x 2^52 rounds to a whole number
        const auto n = (x * 1.4426950408889634 + shifter) - shifter;
        const auto r = (x - n * 0.6931471803691238) - n * 1.9082149292705877e-10;

        // Taylor series to r^13: the first omitted term is below 1e-17 of the result.
        auto p = V {} + 1.0 / 6227020800.0;
        p = p * r + 1.0 / 479001600.0;
        p = p * r + 1.0 / 39916800.0;
        p = p * r + 1.0 / 3628800.0;
        p = p * r + 1.0 / 362880.0;
        p = p * r + 1.0 / 40320.0;
        p = p * r + 1.0 / 5040.0;
        p = p * r + 1.0 / 720.0;
        p = p * r + 1.0 / 120.0;
        p = p * r + 1.0 / 24.0;
        p = p * r + 1.0 / 6.0;
        p = p * r + 0.5;
        p = p * r + 1.0;
        p = p * r + 1.0;
        return p * powerOfTwo (n);
    }

    /** The model's constants, one set per lane. */
    template <typename V>
    struct Constants
    {
        V saturationLevel, inverseShape, coupling, pinning, irreversibleFraction;
        V slopeScaleCoupled, reversibleSlope, reversibleSlopeCoupled, curvatureTerm, curvatureTermCoupled;
    };

    /** One evaluation of the model function and the intermediate values the solver needs. */
    template <typename V, typename Mask>
    struct Evaluation
    {
        V rate, q, inverseQ, cothQ, gap, direction, gapAligned, langevinSlope;
        V irreversibleGain, irreversibleDenominator, inverseDenominator;
        V irreversibleTerm, reversibleTerm, couplingDenominator, inverseCoupling;
        Mask nearZero;
    };

    template <typename V>
    auto evaluate (const Constants<V>& k, V M, V H, V dH) noexcept
    {
        using Mask = decltype (M < M);
        Evaluation<V, Mask> e;

        e.q = (k.coupling * M + H) * k.inverseShape;
        e.nearZero = (e.q > -0.001) & (e.q < 0.001);

        // coth Q and 1/Q from one division. Below |Q| = 2 coth comes from Lambert's continued
        // fraction for tanh cut after twelve terms (its error there is below 1e-20, far under
        // rounding), so ordinary audio levels never need an exponential. Above it coth comes
        // from e^2|Q|, where (e + 1) / (e - 1) loses no digits; past |Q| = 20 coth is +-1 to
        // double precision, and the clamp keeps the exponential finite.
        const auto magnitude = absolute (e.q);
        const auto small = magnitude < 2.0;
        const auto y = e.q * e.q;
        auto lower = (((((y + 4095.0) * y + 2552550.0) * y + 523783260.0) * y + 41247931725.0) * y + 1159525191825.0) * y + 7905853580625.0;
        auto upper = (((((91.0 * y + 120120.0) * y + 41351310.0) * y + 5237832600.0) * y + 252070693875.0) * y + 3794809718700.0) * y + 7905853580625.0;

        if (anyFalse (small))
        {
            const auto grown = exponential (2.0 * select (magnitude < 20.0, magnitude, V {} + 20.0));
            lower = select (small, lower, grown - 1.0);
            upper = select (small, upper, (grown + 1.0) * magnitude);
        }

        const auto reciprocal = 1.0 / (e.q * lower);
        e.cothQ = upper * reciprocal;
        e.inverseQ = lower * reciprocal;

        const auto langevin = select (e.nearZero, e.q * (1.0 / 3.0), e.cothQ - e.inverseQ);
        e.gap = k.saturationLevel * langevin - M;

        e.direction = select (dH >= 0.0, V {} + 1.0, V {} - 1.0);
        e.gapAligned = select (((e.direction > 0.0) & (e.gap > 0.0)) | ((e.direction < 0.0) & (e.gap < 0.0)), V {} + 1.0, V {} + 0.0);

        e.langevinSlope = select (e.nearZero, V {} + 1.0 / 3.0, e.inverseQ * e.inverseQ - e.cothQ * e.cothQ + 1.0);

        e.irreversibleGain = k.irreversibleFraction * e.gapAligned;
        e.irreversibleDenominator = k.irreversibleFraction * e.direction * k.pinning - k.coupling * e.gap;
        e.couplingDenominator = 1.0 - k.reversibleSlopeCoupled * e.langevinSlope;

        // Both reciprocals from one division.
        const auto both = 1.0 / (e.irreversibleDenominator * e.couplingDenominator);
        e.inverseDenominator = e.couplingDenominator * both;
        e.inverseCoupling = e.irreversibleDenominator * both;

        e.irreversibleTerm = e.irreversibleGain * e.gap * e.inverseDenominator;
        e.reversibleTerm = k.reversibleSlope * e.langevinSlope;
        e.rate = (e.irreversibleTerm + e.reversibleTerm) * dH * e.inverseCoupling;
        return e;
    }

    /** Newton-Raphson on the trapezoidal step, every iteration run (no convergence test). */
    template <typename V>
    V solve (const Constants<V>& k, V lastM, V lastH, V lastRate, V H, V dH, V step, int iterations) noexcept
    {
        auto M = lastM;
        const auto lastSlope = evaluate (k, lastM, lastH, lastRate).rate;

        for (int i = 0; i < iterations; ++i)
        {
            const auto e = evaluate (k, M, H, dH);
            const auto inverseCube = e.inverseQ * e.inverseQ * e.inverseQ;
            const auto curvature = select (e.nearZero,
                e.q * -0.13333333333333333,
                2.0 * e.cothQ * (e.cothQ * e.cothQ - 1.0) - 2.0 * inverseCube);
            const auto gapSlope = k.slopeScaleCoupled * e.langevinSlope - 1.0;
            const auto irreversibleSlope = e.irreversibleGain
                                           * (gapSlope * e.inverseDenominator
                                               + k.coupling * e.gap * gapSlope * e.inverseDenominator * e.inverseDenominator);
            const auto reversibleCurvature = k.curvatureTerm * curvature;
            const auto slope = ((irreversibleSlope + reversibleCurvature) * dH + e.rate * k.curvatureTermCoupled * curvature) * e.inverseCoupling;

            M -= (M - lastM - step * (e.rate + lastSlope)) / (1.0 - step * slope);
        }

        return M;
    }

} // namespace

struct HysteresisProcessing::Access
{
    /** The constants of two models, one per lane (the same model twice for one lane). */
    template <typename V>
    static Constants<V> constants (const HysteresisProcessing& first, const HysteresisProcessing& second) noexcept
    {
        auto lanes = [] (double a, double b)
        {
            if constexpr (std::is_same_v<V, double>)
            {
                (void) b;
                return a;
            }
            else
            {
                return V { a, b };
            }
        };

        return { lanes (first.saturationLevel, second.saturationLevel),
            lanes (first.inverseShape, second.inverseShape),
            lanes (first.couplingParameter, second.couplingParameter),
            lanes (first.pinningParameter, second.pinningParameter),
            lanes (first.irreversibleFraction, second.irreversibleFraction),
            lanes (first.slopeScaleCoupled, second.slopeScaleCoupled),
            lanes (first.reversibleSlope, second.reversibleSlope),
            lanes (first.reversibleSlopeCoupled, second.reversibleSlopeCoupled),
            lanes (first.curvatureTerm, second.curvatureTerm),
            lanes (first.curvatureTermCoupled, second.curvatureTermCoupled) };
    }
};

void HysteresisProcessing::configure (double saturation, double width, double reversibility) noexcept
{
    saturationLevel = 0.5 + 1.5 * (1.0 - saturation);
    shapeParameter = saturationLevel / (0.01 + 6.0 * width);
    reversibleFraction = std::sqrt (1.0 - reversibility) - 0.01;
    pinningParameter = 0.47875;
    magnetisationLimit = 20.0;

    inverseShape = 1.0 / shapeParameter;
    irreversibleFraction = 1.0 - reversibleFraction;
    slopeScale = saturationLevel / shapeParameter;
    slopeScaleCoupled = slopeScale * couplingParameter;
    reversibleSlope = reversibleFraction * slopeScale;
    reversibleSlopeCoupled = reversibleSlope * couplingParameter;
    curvatureTerm = reversibleSlopeCoupled / shapeParameter;
    curvatureTermCoupled = reversibleSlopeCoupled * couplingParameter / shapeParameter;
}

void HysteresisProcessing::setSampleRate (double newRate) noexcept
{
    rate = newRate;
    period = 1.0 / rate;
    step = period / 1.9;
    derivativeScale = 1.8 / period;
}

void HysteresisProcessing::setSolver (int iterations) noexcept
{
    solver = &HysteresisProcessing::NR;
    iterationCount = iterations;
}

double HysteresisProcessing::hysteresisFunc (double M, double H, double dH) noexcept
{
    const auto e = evaluate (Access::constants<double> (*this, *this), M, H, dH);

    q = e.q;
    cothQ = e.cothQ;
    nearZero = e.nearZero;
    anhystereticGap = e.gap;
    direction = e.direction;
    gapAligned = e.gapAligned;
    langevinSlope = e.langevinSlope;
    irreversibleGain = e.irreversibleGain;
    irreversibleDenominator = e.irreversibleDenominator;
    irreversibleTerm = e.irreversibleTerm;
    reversibleTerm = e.reversibleTerm;
    couplingDenominator = e.couplingDenominator;
    return e.rate;
}

double HysteresisProcessing::NR (double H, double dH) noexcept
{
    return solve (Access::constants<double> (*this, *this), lastMagnetisation, lastField, lastFieldRate, H, dH, step, iterationCount);
}

double HysteresisProcessing::process (double x) noexcept
{
    const auto field = x;
    const auto fieldRate = derivativeScale * (field - lastField) - 0.8 * lastFieldRate;
    auto magnetisation = (this->*solver) (field, fieldRate);

    // A runaway of either sign, or a NaN, becomes a short dropout instead of a stuck or
    // dangerously loud output.
    if (! (magnetisation >= -magnetisationLimit && magnetisation <= magnetisationLimit))
        magnetisation = 0.0;

    lastMagnetisation = magnetisation;
    lastField = field;
    lastFieldRate = fieldRate;
    return magnetisation;
}

void HysteresisProcessing::processPair (HysteresisProcessing& first,
    HysteresisProcessing& second,
    float* firstSamples,
    float* secondSamples,
    size_t numSamples) noexcept
{
    // The pair runs the Newton-Raphson solver; should either model use another solver, or the
    // two differ in iterations, each runs on its own.
    if (first.solver != &HysteresisProcessing::NR || second.solver != &HysteresisProcessing::NR
        || first.iterationCount != second.iterationCount)
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            firstSamples[i] = static_cast<float> (first.process (static_cast<double> (firstSamples[i])));
            secondSamples[i] = static_cast<float> (second.process (static_cast<double> (secondSamples[i])));
        }

        return;
    }

    const auto k = Access::constants<Pair> (first, second);
    const Pair derivativeScale { first.derivativeScale, second.derivativeScale };
    const Pair step { first.step, second.step };
    const Pair limit { first.magnetisationLimit, second.magnetisationLimit };
    const auto iterations = first.iterationCount;

    Pair lastM { first.lastMagnetisation, second.lastMagnetisation };
    Pair lastH { first.lastField, second.lastField };
    Pair lastRate { first.lastFieldRate, second.lastFieldRate };

    for (size_t i = 0; i < numSamples; ++i)
    {
        const Pair H { static_cast<double> (firstSamples[i]), static_cast<double> (secondSamples[i]) };
        const auto dH = derivativeScale * (H - lastH) - 0.8 * lastRate;
        auto M = solve (k, lastM, lastH, lastRate, H, dH, step, iterations);

        M = select ((M >= -limit) & (M <= limit), M, Pair {});

        lastM = M;
        lastH = H;
        lastRate = dH;
        firstSamples[i] = static_cast<float> (M[0]);
        secondSamples[i] = static_cast<float> (M[1]);
    }

    first.lastMagnetisation = lastM[0];
    second.lastMagnetisation = lastM[1];
    first.lastField = lastH[0];
    second.lastField = lastH[1];
    first.lastFieldRate = lastRate[0];
    second.lastFieldRate = lastRate[1];
}
