// The magnetic hysteresis model: its constants and reference responses, silence, the blow-up
// guard and the solver's iteration count.
#include "machines/HysteresisProcessing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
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
