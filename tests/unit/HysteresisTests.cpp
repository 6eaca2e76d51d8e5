// SPDX-License-Identifier: GPL-3.0-or-later
// The magnetic hysteresis model: its constants and reference responses, silence, the blow-up
// guard and the solver's iteration count.
#include "machines/HysteresisProcessing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
    struct ReferenceCase
    {
        const char* name;
        float saturation, width, reversibility;
        double saturationLevel, shape, reversibleFraction;
        std::array<double, 4> response; // four samples of input 0.1 at 96 kHz, 4 iterations
    };

    const ReferenceCase referenceCases[] = {
        { "family0", 0.7f, 0.82f, 0.65f, 0.9500000179, 0.1926977741, 0.5816079985, { 0.0985107, 0.128239, 0.119806, 0.136135 } },
        { "family1fast", 0.6f, 0.82f, 0.1f, 1.099999964, 0.2231237269, 0.9386832973, { 0.144366, 0.174278, 0.151334, 0.170024 } },
    };

    HysteresisProcessing makeModel (const ReferenceCase& c, int iterations = 4)
    {
        HysteresisProcessing model;
        model.configure (static_cast<double> (c.saturation), static_cast<double> (c.width), static_cast<double> (c.reversibility));
        model.setSampleRate (96000.0);
        model.setSolver (iterations);
        return model;
    }

    class HysteresisReference : public ::testing::TestWithParam<ReferenceCase>
    {
    };
} // namespace

TEST_P (HysteresisReference, ConstantsMatchTheMachineSettings)
{
    const auto& c = GetParam();
    const auto model = makeModel (c);
    EXPECT_NEAR (model.getSaturationLevel(), c.saturationLevel, 1e-9);
    EXPECT_NEAR (model.getShapeParameter(), c.shape, 1e-9);
    EXPECT_NEAR (model.getReversibleFraction(), c.reversibleFraction, 1e-9);
}

TEST_P (HysteresisReference, FourSamplesOfAStepRingAsExpected)
{
    const auto& c = GetParam();
    auto model = makeModel (c);

    for (size_t i = 0; i < c.response.size(); ++i)
        EXPECT_NEAR (model.process (static_cast<double> (0.1f)), c.response[i], 1e-6) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Machines, HysteresisReference, ::testing::ValuesIn (referenceCases), [] (const auto& testInfo)
    { return std::string (testInfo.param.name); });

TEST (Hysteresis, SilenceStaysExactlyZero)
{
    auto model = makeModel (referenceCases[0]);

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (model.process (0.0), 0.0) << "sample " << i;
}

TEST (Hysteresis, NoIterationsKeepTheMagnetisation)
{
    auto model = makeModel (referenceCases[0]);
    const auto first = model.process (0.1);
    model.setSolver (0);

    EXPECT_EQ (model.process (0.5), first);
    EXPECT_EQ (model.process (-0.5), first);
}

TEST (Hysteresis, NonFiniteResultsBecomeZeroAndLeaveNoTrace)
{
    for (const auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
    {
        auto model = makeModel (referenceCases[0]);
        model.process (0.2);

        EXPECT_EQ (model.process (bad), 0.0);
        EXPECT_EQ (model.getLastMagnetisation(), 0.0);
    }
}

// Loud noise drives the solver into runaways of both signs. Every result the solver produces
// beyond +-20 must come out (and be stored) as 0; every other result passes unchanged.
TEST (Hysteresis, RunawaysOfEitherSignBecomeZero)
{
    auto model = makeModel (referenceCases[0]);
    std::mt19937 random (7);
    std::uniform_real_distribution<double> noise (-10.0, 10.0);

    const auto derivativeScale = 1.8 / (1.0 / 96000.0);
    double lastField = 0.0, lastFieldRate = 0.0;
    int negativeRunaways = 0, positiveRunaways = 0;

    for (int i = 0; i < 200000; ++i)
    {
        const auto x = noise (random);
        const auto fieldRate = derivativeScale * (x - lastField) - 0.8 * lastFieldRate;
        const auto unguarded = model.NR (x, fieldRate);
        const auto result = model.process (x);

        if (std::abs (unguarded) > 20.0 || std::isnan (unguarded))
        {
            ASSERT_EQ (result, 0.0) << "sample " << i << " solver gave " << unguarded;
            ASSERT_EQ (model.getLastMagnetisation(), 0.0);
            if (unguarded < -20.0)
                ++negativeRunaways;
            else if (unguarded > 20.0)
                ++positiveRunaways;
        }
        else
        {
            ASSERT_EQ (result, unguarded) << "sample " << i;
        }

        lastField = x;
        lastFieldRate = fieldRate;
    }

    EXPECT_GT (negativeRunaways, 0);
    EXPECT_GT (positiveRunaways, 0);
}

// The stereo path runs both channels in the lanes of one register; it must give exactly what
// each model gives on its own, also when the two models differ and one channel runs away.
TEST (Hysteresis, BothChannelsInOnePassMatchOneAtATime)
{
    auto left = makeModel (referenceCases[0]), right = makeModel (referenceCases[1]);
    auto leftAlone = makeModel (referenceCases[0]), rightAlone = makeModel (referenceCases[1]);

    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> a (4096), b (4096);

    for (size_t i = 0; i < a.size(); ++i)
    {
        a[i] = 0.3f * std::sin (static_cast<float> (i) * 0.01f);
        b[i] = (i > 2048 ? 12.0f : 0.2f) * noise (random);
    }

    auto pairA = a, pairB = b;
    HysteresisProcessing::processPair (left, right, pairA.data(), pairB.data(), a.size());

    for (size_t i = 0; i < a.size(); ++i)
    {
        ASSERT_EQ (pairA[i], static_cast<float> (leftAlone.process (static_cast<double> (a[i])))) << "sample " << i;
        ASSERT_EQ (pairB[i], static_cast<float> (rightAlone.process (static_cast<double> (b[i])))) << "sample " << i;
    }

    EXPECT_EQ (left.getLastMagnetisation(), leftAlone.getLastMagnetisation());
    EXPECT_EQ (right.getLastMagnetisation(), rightAlone.getLastMagnetisation());
}

// Longer references, recorded from a plain implementation of the model: a 50 Hz tone with a
// 1230 Hz overtone at four levels, chosen so the field share Q stays near zero (below 1e-3,
// where the series take over), stays in the ordinary range, and reaches far past |Q| = 2 and
// |Q| = 32, where tanh comes from the field's share and is 1 to double precision. Each build of
// the arithmetic (the baseline one, and fused multiply-add where the processor has it) must
// stay within 1e-9 of every reference sample.
namespace
{
    struct ToneCase
    {
        size_t machine; // index into referenceCases
        double amplitude;
        std::array<double, 5> expected; // outputs at samples 97, 499, 1201, 1999 and 2999
    };

    const ToneCase toneCases[] = {
        { 0, 1e-4, { 5.1562986773132673e-05, 0.00011317425833034821, -5.8305991679750502e-05, 1.2754906706417675e-05, -2.8931040353853574e-05 } },
        { 0, 0.3, { 0.16615540384366176, 0.40468525575823522, -0.18284120128573975, -0.012861447119233016, -0.049688259756224616 } },
        { 0, 5.0, { 0.86919487415444274, 0.91721037884790335, -0.8858622343198943, 0.69451311921400016, -0.80882730644330958 } },
        { 0, 9.0, { 0.90832636913308284, 0.93200497714724206, -0.91407940974077218, 0.80371915083409806, -0.87350070777938726 } },
        { 1, 1e-4, { 8.3294419349052003e-05, 0.00018278463598030397, -9.4250024380609796e-05, 2.0603513096437085e-05, -4.6804776124676274e-05 } },
        { 1, 0.3, { 0.24295325339407384, 0.48312660829211257, -0.27262638764199648, 0.060436836861049656, -0.1382225324866013 } },
        { 1, 5.0, { 1.0038979951639964, 1.0562977062637182, -1.0152111844016243, 0.72014889433284091, -0.92872336730343918 } },
        { 1, 9.0, { 1.0467195616649474, 1.0757172382235372, -1.0529093149389614, 0.88447437794409911, -1.0051417384698993 } },
    };

    using Arithmetic = HysteresisProcessing::Arithmetic;

    const char* nameOf (Arithmetic arithmetic)
    {
        switch (arithmetic)
        {
            case Arithmetic::baseline:
                return "baseline arithmetic";
            case Arithmetic::fused:
                return "fused multiply-add, AVX2";
            case Arithmetic::fusedWideRegisters:
                return "fused multiply-add, AVX-512";
        }

        return "?";
    }

    /** Runs a test body once per build of the arithmetic this processor can run. */
    template <typename Body>
    void forEachArithmetic (Body&& body)
    {
        const auto was = HysteresisProcessing::getArithmetic();

        for (const auto arithmetic : { Arithmetic::baseline, Arithmetic::fused, Arithmetic::fusedWideRegisters })
        {
            if (! HysteresisProcessing::isAvailable (arithmetic))
                continue;

            ASSERT_TRUE (HysteresisProcessing::useArithmetic (arithmetic));
            ASSERT_EQ (HysteresisProcessing::getArithmetic(), arithmetic);
            SCOPED_TRACE (nameOf (arithmetic));
            body();
        }

        HysteresisProcessing::useArithmetic (was);
    }

    float toneSample (double amplitude, int i)
    {
        const auto t = static_cast<double> (i) / 96000.0;
        constexpr auto twoPi = 6.283185307179586;
        return static_cast<float> (amplitude * std::sin (twoPi * 50.0 * t) + 0.2 * amplitude * std::sin (twoPi * 1230.0 * t));
    }
} // namespace

TEST (Hysteresis, EveryArithmeticFollowsTheReferenceAtEveryLevel)
{
    forEachArithmetic ([]
        {
            for (const auto& c : toneCases)
            {
                // One channel sample by sample, and the same tone as both channels of a pair.
                auto single = makeModel (referenceCases[c.machine]);
                auto left = makeModel (referenceCases[c.machine]), right = makeModel (referenceCases[c.machine]);
                std::vector<float> a (3000), b (3000);
                std::vector<double> singleOut (3000);

                for (int i = 0; i < 3000; ++i)
                {
                    a[static_cast<size_t> (i)] = b[static_cast<size_t> (i)] = toneSample (c.amplitude, i);
                    singleOut[static_cast<size_t> (i)] = single.process (static_cast<double> (a[static_cast<size_t> (i)]));
                }

                HysteresisProcessing::processPair (left, right, a.data(), b.data(), a.size());

                const size_t at[] = { 97, 499, 1201, 1999, 2999 };

                for (size_t k = 0; k < std::size (at); ++k)
                {
                    EXPECT_NEAR (singleOut[at[k]], c.expected[k], 1e-9) << "amplitude " << c.amplitude << " sample " << at[k];
                    EXPECT_EQ (a[at[k]], static_cast<float> (singleOut[at[k]]));
                    EXPECT_EQ (b[at[k]], a[at[k]]);
                }
            } });
}

// The AVX2 and AVX-512 encodings of the fused arithmetic are one source compiled twice: they must
// compute the same bits on every path (near zero, ordinary, saturated, the closed form past the
// Taylor coefficients' reach, runaways), one channel at a time and both channels in one pass.
TEST (Hysteresis, BothEncodingsOfTheFusedArithmeticComputeTheSameBits)
{
    if (! HysteresisProcessing::isAvailable (Arithmetic::fused) || ! HysteresisProcessing::isAvailable (Arithmetic::fusedWideRegisters))
        GTEST_SKIP() << "this processor lacks AVX-512";

    std::mt19937 random (11);
    std::normal_distribution<float> noise;
    std::vector<float> a (8192), b (8192);

    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto level = std::array<float, 4> { 1e-4f, 0.3f, 5.0f, 40.0f }[i / 2048];
        a[i] = toneSample (level, static_cast<int> (i));
        b[i] = level * noise (random);
    }

    auto run = [&] (Arithmetic arithmetic)
    {
        const auto was = HysteresisProcessing::getArithmetic();
        EXPECT_TRUE (HysteresisProcessing::useArithmetic (arithmetic));

        auto left = makeModel (referenceCases[0]), right = makeModel (referenceCases[1]), single = makeModel (referenceCases[1]);
        auto outA = a, outB = b, outSingle = b;
        HysteresisProcessing::processPair (left, right, outA.data(), outB.data(), a.size());
        single.processBlock (outSingle.data(), outSingle.size());

        HysteresisProcessing::useArithmetic (was);
        return std::array<std::vector<float>, 3> { outA, outB, outSingle };
    };

    const auto narrow = run (Arithmetic::fused), wide = run (Arithmetic::fusedWideRegisters);

    for (size_t k = 0; k < narrow.size(); ++k)
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ (std::memcmp (&narrow[k][i], &wide[k][i], sizeof (float)), 0) << "stream " << k << " sample " << i << ": " << narrow[k][i] << " against " << wide[k][i];
}

// The first reference (four samples of a step) through every build of the arithmetic, and the
// one-channel block path against the sample-by-sample one.
TEST (Hysteresis, EveryArithmeticGivesTheStepResponseAndTheBlockPathAgrees)
{
    forEachArithmetic ([]
        {
            for (const auto& c : referenceCases)
            {
                auto model = makeModel (c), blockModel = makeModel (c);
                std::vector<float> block (c.response.size(), 0.1f);
                blockModel.processBlock (block.data(), block.size());

                for (size_t i = 0; i < c.response.size(); ++i)
                {
                    const auto y = model.process (static_cast<double> (0.1f));
                    EXPECT_NEAR (y, c.response[i], 1e-6) << c.name << " sample " << i;
                    EXPECT_EQ (block[i], static_cast<float> (y)) << c.name << " sample " << i;
                }

                EXPECT_EQ (blockModel.getLastMagnetisation(), model.getLastMagnetisation());
            } });
}

// The model written out plainly, in extended precision, as a field derivative, a model function
// and four Newton steps per sample, with tanh from the C library. The processor's arithmetic
// works the same equations in another form; on a tone whose level sweeps from silence to far
// past saturation (so the field share crosses zero, small values and large ones again and again)
// the two must agree on every sample.
namespace
{
    class PlainModel
    {
    public:
        PlainModel (const HysteresisProcessing& model, double rate)
            : saturation (model.getSaturationLevel()), shape (model.getShapeParameter()), reversible (model.getReversibleFraction()), period (1.0L / static_cast<long double> (rate)), step (period / 1.9L)
        {
        }

        long double process (long double H)
        {
            const auto dH = (1.8L / period) * (H - lastH) - 0.8L * lastRate;
            const auto lastRateOfM = rateOfChange (lastM, lastH, lastRate).value;
            auto M = lastM;

            for (int i = 0; i < 4; ++i)
            {
                const auto g = rateOfChange (M, H, dH);
                M -= (M - lastM - step * (g.value + lastRateOfM)) / (1.0L - step * g.slope);
            }

            if (! (M >= -20.0L && M <= 20.0L))
                M = 0.0L;

            lastM = M;
            lastH = H;
            lastRate = dH;
            return M;
        }

    private:
        struct Rate
        {
            long double value, slope;
        };

        Rate rateOfChange (long double M, long double H, long double dH) const
        {
            const auto q = (H + alpha * M) / shape;
            const auto nearZero = std::abs (q) < 0.001L;
            const auto coth = 1.0L / std::tanh (q);
            const auto L = nearZero ? q / 3.0L : coth - 1.0L / q;
            const auto L1 = nearZero ? 1.0L / 3.0L : 1.0L / (q * q) - coth * coth + 1.0L;
            const auto L2 = nearZero ? -2.0L * q / 15.0L : 2.0L * coth * (coth * coth - 1.0L) - 2.0L / (q * q * q);

            const auto gap = saturation * L - M;
            const auto delta = dH >= 0.0L ? 1.0L : -1.0L;
            const auto aligned = (gap > 0.0L && delta > 0.0L) || (gap < 0.0L && delta < 0.0L) ? 1.0L : 0.0L;
            const auto gain = (1.0L - reversible) * aligned;
            const auto denominator = (1.0L - reversible) * delta * pinning - alpha * gap;
            const auto f3 = 1.0L - reversible * saturation / shape * alpha * L1;
            const auto value = (gain * gap / denominator + reversible * saturation / shape * L1) * dH / f3;

            const auto gapSlope = saturation / shape * alpha * L1 - 1.0L;
            const auto df1 = gain * (gapSlope / denominator + alpha * gap * gapSlope / (denominator * denominator));
            const auto df2 = reversible * saturation / shape * alpha / shape * L2;
            const auto slope = ((df1 + df2) * dH + value * reversible * saturation / shape * alpha * alpha / shape * L2) / f3;
            return { value, slope };
        }

        static constexpr long double alpha = 0.0016L, pinning = 0.47875L;
        long double saturation, shape, reversible, period, step;
        long double lastM = 0.0L, lastH = 0.0L, lastRate = 0.0L;
    };
} // namespace

TEST (Hysteresis, EveryArithmeticFollowsThePlainModelFromSilenceToFarPastSaturation)
{
    forEachArithmetic ([]
        {
            for (const auto& c : referenceCases)
            {
                auto model = makeModel (c);
                PlainModel plain (model, 96000.0);
                double worst = 0.0;
                int worstAt = 0;

                // 0.1 s of silence, then a tone whose level rises from 1e-5 to 12 over 0.4 s.
                for (int i = 0; i < 48000; ++i)
                {
                    const auto rise = i < 9600 ? 0.0 : 1e-5 * std::pow (1.2e6, static_cast<double> (i - 9600) / 38400.0);
                    const auto x = static_cast<float> (rise) * toneSample (1.0, i);
                    const auto difference = std::abs (model.process (static_cast<double> (x)) - static_cast<double> (plain.process (static_cast<long double> (x))));

                    if (difference > worst)
                    {
                        worst = difference;
                        worstAt = i;
                    }
                }

                EXPECT_LT (worst, 1e-11) << c.name << ", worst at sample " << worstAt;
            } });
}
