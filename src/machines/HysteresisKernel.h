#pragma once

// The hysteresis model's arithmetic, written once for a lane type V: plain double (one channel)
// or a pair of doubles in one vector register (both channels of a machine in one pass). Every
// operation is element-wise, so each lane of a pair computes exactly what the scalar code
// computes.
//
// This header is compiled twice, by HysteresisProcessing.cpp for the baseline instruction set
// and by HysteresisKernelFma.cpp with fused multiply-add; the two agree to rounding. Everything
// here has internal linkage so the two builds can never be mixed up by the linker.
//
// Before including it, a translation unit defines, in namespace hysteresis_kernel, the function
// template mulAdd (a, b, c) = a * b + c for double and for vectors of 2 and 4 doubles, rounded
// once or twice.

#include "machines/HysteresisProcessing.h"

#include <cstddef>
#include <cstdint>

namespace hysteresis_kernel
{
    namespace
    {
        using Pair = double __attribute__ ((vector_size (16)));
        using PairBits = std::int64_t __attribute__ ((vector_size (16)));
        using Quad = double __attribute__ ((vector_size (32)));
        using QuadBits = std::int64_t __attribute__ ((vector_size (32)));

        template <typename Mask, typename V>
        inline V select (Mask mask, V ifTrue, V ifFalse) noexcept
        {
            return mask ? ifTrue : ifFalse;
        }

        template <typename V>
        inline V absolute (V x) noexcept
        {
            return select (x < 0.0, -x, x);
        }

        inline bool anyTrue (bool mask) noexcept
        {
            return mask;
        }

        inline bool anyTrue (PairBits mask) noexcept
        {
            return (mask[0] | mask[1]) != 0;
        }

        inline bool anyTrue (QuadBits mask) noexcept
        {
            return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
        }

        // Two sets of lanes side by side in one register twice as wide: one channel's double
        // becomes a pair, both channels' pair a quad.
        template <typename V>
        struct Widened;

        template <>
        struct Widened<double>
        {
            using Type = Pair;
            static Pair join (double low, double high) noexcept { return Pair { low, high }; }
            static double low (Pair w) noexcept { return w[0]; }
            static double high (Pair w) noexcept { return w[1]; }
        };

        template <>
        struct Widened<Pair>
        {
            using Type = Quad;
            static Quad join (Pair low, Pair high) noexcept { return __builtin_shufflevector (low, high, 0, 1, 2, 3); }
            static Pair low (Quad w) noexcept { return __builtin_shufflevector (w, w, 0, 1); }
            static Pair high (Quad w) noexcept { return __builtin_shufflevector (w, w, 2, 3); }
        };

        template <typename V>
        inline V splat (double x) noexcept
        {
            return V {} + x;
        }

        /** The model's constants, one set per lane. */
        template <typename V>
        struct Constants
        {
            V saturationLevel, inverseShape, couplingOverShape, coupling, pinningIrreversible, irreversibleFraction;
            V slopeScaleCoupled, reversibleSlope, reversibleSlopeCoupled, curvatureTerm, curvatureTermCoupled;
            V step;
        };

        /** Constants made field by field from two sets of the model's constants (either kind). */
        template <typename V, typename Source, typename Combine>
        inline Constants<V> combineFields (const Source& a, const Source& b, Combine combine) noexcept
        {
            return { combine (a.saturationLevel, b.saturationLevel),
                combine (a.inverseShape, b.inverseShape),
                combine (a.couplingOverShape, b.couplingOverShape),
                combine (a.coupling, b.coupling),
                combine (a.pinningIrreversible, b.pinningIrreversible),
                combine (a.irreversibleFraction, b.irreversibleFraction),
                combine (a.slopeScaleCoupled, b.slopeScaleCoupled),
                combine (a.reversibleSlope, b.reversibleSlope),
                combine (a.reversibleSlopeCoupled, b.reversibleSlopeCoupled),
                combine (a.curvatureTerm, b.curvatureTerm),
                combine (a.curvatureTermCoupled, b.curvatureTermCoupled),
                combine (a.step, b.step) };
        }

        template <typename V>
        inline Constants<V> lanes (const HysteresisConstants& a, const HysteresisConstants& b) noexcept
        {
            auto pick = [] (double x, double y)
            {
                if constexpr (sizeof (V) == sizeof (double))
                {
                    (void) y;
                    return x;
                }
                else
                {
                    return V { x, y };
                }
            };

            return combineFields<V> (a, b, pick);
        }

        /** Everything about one sample that the solver's iterations share: the field, its
        derivative and the products of the two with the constants. */
        template <typename V>
        struct SampleTerms
        {
            V fieldOverShape, anchor, fieldRate, signedPinning, irreversibleRate, reversibleRate, curvatureRate;
        };

        template <typename V>
        inline SampleTerms<V> sampleTerms (const Constants<V>& k, V fieldOverShape, V anchor, V dH) noexcept
        {
            // A field derivative of exactly 0 counts as rising.
            const auto rising = dH >= 0.0;
            return { fieldOverShape,
                anchor,
                dH,
                select (rising, k.pinningIrreversible, -k.pinningIrreversible),
                k.irreversibleFraction * dH,
                k.reversibleSlope * dH,
                k.curvatureTerm * dH };
        }

        template <typename V, typename W = typename Widened<V>::Type>
        inline Constants<W> widen (const Constants<V>& k) noexcept
        {
            return combineFields<W> (k, k, Widened<V>::join);
        }

        template <typename V, typename W = typename Widened<V>::Type>
        inline SampleTerms<W> join (const SampleTerms<V>& low, const SampleTerms<V>& high) noexcept
        {
            auto both = [] (V a, V b)
            { return Widened<V>::join (a, b); };
            return { both (low.fieldOverShape, high.fieldOverShape),
                both (low.anchor, high.anchor),
                both (low.fieldRate, high.fieldRate),
                both (low.signedPinning, high.signedPinning),
                both (low.irreversibleRate, high.irreversibleRate),
                both (low.reversibleRate, high.reversibleRate),
                both (low.curvatureRate, high.curvatureRate) };
        }

        // Lambert's continued fraction for tanh, cut after twelve terms: tanh Q = Q lower (Q^2) /
        // upper (Q^2). Below |Q| = 2 its error is under 1e-20, far under rounding. upper - lower is
        // Q^2 times difference (Q^2), whose coefficients are the exact differences of the two
        // polynomials' coefficients; it gives coth Q - 1/Q without the cancellation of subtracting
        // two large, nearly equal numbers. All three are evaluated in Estrin's scheme, which halves
        // the chain of dependent operations compared with Horner's.
        template <typename V>
        inline V estrin6 (V y, V y2, V y4, double c6, double c5, double c4, double c3, double c2, double c1, double c0) noexcept
        {
            const auto low = mulAdd (mulAdd (y, splat<V> (c3), splat<V> (c2)), y2, mulAdd (y, splat<V> (c1), splat<V> (c0)));
            const auto high = mulAdd (y2, splat<V> (c6), mulAdd (y, splat<V> (c5), splat<V> (c4)));
            return mulAdd (high, y4, low);
        }

        template <typename V>
        inline V lowerPolynomial (V y, V y2, V y4) noexcept
        {
            return estrin6 (y, y2, y4, 1.0, 4095.0, 2552550.0, 523783260.0, 41247931725.0, 1159525191825.0, 7905853580625.0);
        }

        template <typename V>
        inline V upperPolynomial (V y, V y2, V y4) noexcept
        {
            return estrin6 (y, y2, y4, 91.0, 120120.0, 41351310.0, 5237832600.0, 252070693875.0, 3794809718700.0, 7905853580625.0);
        }

        template <typename V>
        inline V differencePolynomial (V y, V y2, V y4) noexcept
        {
            return estrin6 (y, y2, y4, 0.0, 90.0, 116025.0, 38798760.0, 4714049340.0, 210822762150.0, 2635284526875.0);
        }

        template <typename V>
        struct TanhParts
        {
            V sinhPart, coshPart; // tanh = sinhPart / coshPart
        };

        /** tanh x for 0 <= x, as a numerator and denominator: the continued fraction at x / 16 (at
        most 2; past 32 tanh is 1 to double precision), doubled four times with
        tanh 2x = 2t / (1 + t^2), which never loses digits. */
        template <typename V>
        inline TanhParts<V> tanhParts (V x) noexcept
        {
            const auto reduced = select (x < 32.0, x, splat<V> (32.0)) * 0.0625;
            const auto y = reduced * reduced;
            const auto y2 = y * y;
            const auto y4 = y2 * y2;

            // Scaled so that the doublings' squares stay far from overflow.
            constexpr auto scale = 1.0 / 7905853580625.0;
            TanhParts<V> t { reduced * (lowerPolynomial (y, y2, y4) * scale), upperPolynomial (y, y2, y4) * scale };

            for (int doubling = 0; doubling < 4; ++doubling)
            {
                const auto twice = 2.0 * t.sinhPart * t.coshPart;
                t.coshPart = mulAdd (t.sinhPart, t.sinhPart, t.coshPart * t.coshPart);
                t.sinhPart = twice;
            }

            return t;
        }

        /** tanh of the field's share of Q, H / a, carried by every sample. */
        template <typename V>
        inline V fieldTanh (V fieldOverShape) noexcept
        {
            const auto t = tanhParts (absolute (fieldOverShape));
            const auto magnitude = t.sinhPart / t.coshPart;
            return select (fieldOverShape < 0.0, -magnitude, magnitude);
        }

        /** One evaluation of the model function at magnetisation M: dM/dt times a common
        denominator, that denominator, and what the Newton step needs for the derivative. */
        template <typename V>
        struct Evaluation
        {
            V gap, langevinSlope, curvature, irreversibleDenominator, couplingDenominator;
            V denominator; // irreversibleDenominator * couplingDenominator
            V scaledRate; // dM/dt * denominator
            V irreversibleRate; // (1 - c) delta_M dH
        };

        /** The low or high half of an evaluation made in a widened register. */
        template <typename V, typename W>
        inline Evaluation<V> half (const Evaluation<W>& e, bool high) noexcept
        {
            auto pick = [high] (W x)
            { return high ? Widened<V>::high (x) : Widened<V>::low (x); };
            return { pick (e.gap),
                pick (e.langevinSlope),
                pick (e.curvature),
                pick (e.irreversibleDenominator),
                pick (e.couplingDenominator),
                pick (e.denominator),
                pick (e.scaledRate),
                pick (e.irreversibleRate) };
        }

        template <typename V>
        inline Evaluation<V> evaluate (const Constants<V>& k, const SampleTerms<V>& s, V M) noexcept
        {
            const auto q = mulAdd (k.couplingOverShape, M, s.fieldOverShape);
            const auto magnitude = absolute (q);
            const auto nearZero = magnitude < 0.001;

            // coth Q and 1/Q are N / (Q D) and D / (Q D). Below |Q| = 2, N and D are the continued
            // fraction's polynomials at Q. Above it, Q is split into the field's part Q0 = H / a,
            // whose tanh T0 the sample carries, and the magnetisation's part d = alpha M / a; with
            // t = tanh d from the continued fraction, tanh Q = (T0 + t) / (1 + T0 t). Both ways are
            // always computed, so loud passages cost what quiet ones cost. Only a magnetisation far
            // beyond any sound one (|d| >= 2, some 240 times saturation) takes the slow way.
            const auto y = q * q;
            const auto y2 = y * y;
            const auto y4 = y2 * y2;
            const auto lower = lowerPolynomial (y, y2, y4);
            const auto upper = upperPolynomial (y, y2, y4);
            const auto difference = y * differencePolynomial (y, y2, y4);

            const auto d = k.couplingOverShape * M;
            const auto dy = d * d;
            const auto dy2 = dy * dy;
            const auto dy4 = dy2 * dy2;
            const auto dLower = d * lowerPolynomial (dy, dy2, dy4);
            const auto dUpper = upperPolynomial (dy, dy2, dy4);
            auto sinhPart = mulAdd (s.anchor, dUpper, dLower);
            auto coshPart = mulAdd (s.anchor, dLower, dUpper);

            if (__builtin_expect (anyTrue (absolute (d) >= 2.0), false))
            {
                const auto slow = tanhParts (magnitude);
                const auto outside = absolute (d) >= 2.0;
                sinhPart = select (outside, select (q < 0.0, -slow.sinhPart, slow.sinhPart), sinhPart);
                coshPart = select (outside, slow.coshPart, coshPart);
            }

            const auto small = magnitude < 2.0;
            const auto largeNumerator = q * coshPart;
            const auto numerator = select (small, upper, largeNumerator);
            const auto denominator = select (small, lower, sinhPart);
            const auto numeratorMinusDenominator = select (small, difference, largeNumerator - sinhPart);

            const auto reciprocal = 1.0 / (q * denominator);
            const auto cothQ = numerator * reciprocal;
            const auto inverseQ = denominator * reciprocal;

            Evaluation<V> e;

            // L = coth Q - 1/Q, L' = 1/Q^2 - coth^2 Q + 1, L'' = 2 coth Q (coth^2 Q - 1) - 2/Q^3, with
            // the series Q/3, 1/3 and -2Q/15 near zero.
            const auto saturatedDifference = k.saturationLevel * numeratorMinusDenominator;
            e.gap = select (nearZero,
                mulAdd (k.saturationLevel, q * (1.0 / 3.0), -M),
                mulAdd (saturatedDifference, reciprocal, -M));

            const auto squareTerm = -(numeratorMinusDenominator * (numerator + denominator));
            const auto reciprocalSquared = reciprocal * reciprocal;
            e.langevinSlope = select (nearZero, splat<V> (1.0 / 3.0), mulAdd (squareTerm, reciprocalSquared, splat<V> (1.0)));

            const auto inverseCube = inverseQ * inverseQ * inverseQ;
            e.curvature = select (nearZero,
                q * -0.13333333333333333,
                2.0 * mulAdd (cothQ, mulAdd (cothQ, cothQ, splat<V> (-1.0)), -inverseCube));

            // The irreversible part only moves while the gap points the way the field moves.
            const auto aligned = ((s.fieldRate >= 0.0) & (e.gap > 0.0)) | ((s.fieldRate < 0.0) & (e.gap < 0.0));
            const auto irreversibleRate = select (aligned, s.irreversibleRate, splat<V> (0.0));

            e.irreversibleDenominator = mulAdd (-k.coupling, e.gap, s.signedPinning);
            e.couplingDenominator = mulAdd (-k.reversibleSlopeCoupled, e.langevinSlope, splat<V> (1.0));
            e.denominator = e.irreversibleDenominator * e.couplingDenominator;

            // dM/dt = (f1 + f2) dH / f3 with f1 = (1 - c) delta_M gap / irreversibleDenominator and
            // f3 = couplingDenominator, over the common denominator.
            const auto reversibleRate = s.reversibleRate * e.langevinSlope;
            e.scaledRate = mulAdd (reversibleRate, e.irreversibleDenominator, irreversibleRate * e.gap);
            e.irreversibleRate = irreversibleRate;
            return e;
        }

        /** Newton-Raphson on the trapezoidal step M = M_last + h (f (M) + f (M_last)), every
        iteration run (no convergence test), so every sample costs the same. */
        template <typename V>
        inline V solve (const Constants<V>& k, V lastM, const SampleTerms<V>& lastTerms, const SampleTerms<V>& terms, int iterations) noexcept
        {
            // The previous sample's rate and the first iteration both evaluate the model at the
            // previous magnetisation: they run side by side in one register twice as wide.
            const auto both = evaluate (widen (k), join (lastTerms, terms), Widened<V>::join (lastM, lastM));
            const auto last = half<V> (both, false);
            const auto lastSlope = last.scaledRate / last.denominator;
            const auto offset = mulAdd (k.step, lastSlope, lastM);
            auto M = lastM;

            for (int i = 0; i < iterations; ++i)
            {
                const auto e = i == 0 ? half<V> (both, true) : evaluate (k, terms, M);

                // The derivative of f over the denominator squared. With gap' = (M_s/a) alpha L' - 1
                // and irreversibleDenominator + alpha gap = +-(1 - c) k, the irreversible part's
                // derivative is (1 - c) delta_M gap' (1 - c) k delta / irreversibleDenominator^2.
                const auto gapSlope = mulAdd (k.slopeScaleCoupled, e.langevinSlope, splat<V> (-1.0));
                const auto irreversibleSlope = e.irreversibleRate * gapSlope * terms.signedPinning;
                const auto squaredIrreversible = e.irreversibleDenominator * e.irreversibleDenominator;
                const auto inner = mulAdd (terms.curvatureRate * e.curvature, squaredIrreversible, irreversibleSlope);
                const auto coupledCurvature = e.scaledRate * (k.curvatureTermCoupled * e.curvature) * e.irreversibleDenominator;
                const auto scaledSlope = mulAdd (e.couplingDenominator, inner, coupledCurvature);

                // M -= (M - M_last - h (f + f_last)) / (1 - h f') with f = scaledRate / denominator
                // and f' = scaledSlope / denominator^2, as one division.
                const auto residual = M - offset;
                const auto numerator = e.denominator * mulAdd (residual, e.denominator, -(k.step * e.scaledRate));
                const auto denominator = mulAdd (-k.step, scaledSlope, e.denominator * e.denominator);
                M -= numerator / denominator;
            }

            return M;
        }

        template <typename V>
        inline V fieldRate (V derivativeScale, V H, V lastH, V lastRate) noexcept
        {
            return derivativeScale * (H - lastH) - 0.8 * lastRate;
        }

        /** A runaway of either sign, or a NaN, becomes a short dropout instead of a stuck or
        dangerously loud output. */
        template <typename V>
        inline V guard (V M, V limit) noexcept
        {
            return select ((M >= -limit) & (M <= limit), M, splat<V> (0.0));
        }

        template <typename V>
        inline SampleTerms<V> termsFor (const Constants<V>& k, V H, V dH) noexcept
        {
            const auto fieldOverShape = H * k.inverseShape;
            return sampleTerms (k, fieldOverShape, fieldTanh (fieldOverShape), dH);
        }

        double solveOne (const HysteresisConstants& constants, const HysteresisHistory& h, double H, double dH, int iterations) noexcept
        {
            const auto k = lanes<double> (constants, constants);
            return solve (k, h.magnetisation, termsFor (k, h.field, h.fieldRate), termsFor (k, H, dH), iterations);
        }

        /** The per-sample loop for one lane type. The tanh of each sample's field share depends on
        the input alone, so it is computed for a stretch of samples ahead of the solver, whose
        iterations wait on each other. */
        template <typename V, typename Load, typename Store>
        inline void run (const Constants<V>& k, V derivativeScale, V limit, V& lastM, V& lastH, V& lastRate, size_t numSamples, int iterations, Load&& load, Store&& store) noexcept
        {
            constexpr size_t stretch = 32;
            V fieldOverShape[stretch], anchor[stretch];
            auto previous = termsFor (k, lastH, lastRate);

            for (size_t start = 0; start < numSamples; start += stretch)
            {
                const auto length = numSamples - start < stretch ? numSamples - start : stretch;

                for (size_t j = 0; j < length; ++j)
                {
                    fieldOverShape[j] = load (start + j) * k.inverseShape;
                    anchor[j] = fieldTanh (fieldOverShape[j]);
                }

                for (size_t j = 0; j < length; ++j)
                {
                    const auto H = load (start + j);
                    const auto dH = fieldRate (derivativeScale, H, lastH, lastRate);
                    const auto terms = sampleTerms (k, fieldOverShape[j], anchor[j], dH);
                    lastM = guard (solve (k, lastM, previous, terms, iterations), limit);
                    lastH = H;
                    lastRate = dH;
                    previous = terms;
                    store (start + j, lastM);
                }
            }
        }

        void runOne (const HysteresisConstants& constants, HysteresisHistory& history, float* samples, size_t numSamples, int iterations) noexcept
        {
            auto lastM = history.magnetisation, lastH = history.field, lastRate = history.fieldRate;
            run (
                lanes<double> (constants, constants), constants.derivativeScale, constants.limit, lastM, lastH, lastRate, numSamples, iterations, [samples] (size_t i)
                { return static_cast<double> (samples[i]); },
                [samples] (size_t i, double M)
                { samples[i] = static_cast<float> (M); });
            history = { lastM, lastH, lastRate };
        }

        void runPair (const HysteresisConstants& first,
            const HysteresisConstants& second,
            HysteresisHistory& firstHistory,
            HysteresisHistory& secondHistory,
            float* firstSamples,
            float* secondSamples,
            size_t numSamples,
            int iterations) noexcept
        {
            Pair lastM { firstHistory.magnetisation, secondHistory.magnetisation };
            Pair lastH { firstHistory.field, secondHistory.field };
            Pair lastRate { firstHistory.fieldRate, secondHistory.fieldRate };

            run (
                lanes<Pair> (first, second), Pair { first.derivativeScale, second.derivativeScale }, Pair { first.limit, second.limit }, lastM, lastH, lastRate, numSamples, iterations, [=] (size_t i)
                { return Pair { static_cast<double> (firstSamples[i]), static_cast<double> (secondSamples[i]) }; },
                [=] (size_t i, Pair M)
                {
                firstSamples[i] = static_cast<float> (M[0]);
                secondSamples[i] = static_cast<float> (M[1]); });

            firstHistory = { lastM[0], lastH[0], lastRate[0] };
            secondHistory = { lastM[1], lastH[1], lastRate[1] };
        }

        const HysteresisKernel kernel { &solveOne, &runOne, &runPair };
    } // namespace
} // namespace hysteresis_kernel
