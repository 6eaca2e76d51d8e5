// The lo-fi stage: sample-and-hold timing of the reducer, and bit depth and drive as heard through
// the processor.
#include "helpers/ProcessorHelpers.h"
#include "processor/BitDepthQuantiser.h"
#include "processor/SampleReducer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testhelpers;

namespace
{
    /** Runs a ramp 1, 2, 3 ... through a reducer; held samples then show up as repeats. */
    std::vector<float> reduceRamp (SampleReducer& reducer, int numSamples)
    {
        std::vector<float> out;

        for (int i = 0; i < numSamples; ++i)
            out.push_back (reducer.reduceSample (static_cast<float> (i + 1)));

        return out;
    }

    SampleReducer makeReducer (double hostRate, double target)
    {
        SampleReducer reducer;
        reducer.setSampleRate (hostRate);
        reducer.setTargetRate (target);
        return reducer;
    }
} // namespace

TEST (SampleReducer, TargetAtOrAboveTheHostRatePassesEverySample)
{
    for (const auto target : { 48000.0, 52000.0, 96000.0 })
    {
        auto reducer = makeReducer (48000.0, target);
        const auto out = reduceRamp (reducer, 1000);

        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (out[static_cast<size_t> (i)], static_cast<float> (i + 1)) << target;
    }

    // At the host rate itself the cycle counter does not even run.
    auto same = makeReducer (48000.0, 48000.0);
    reduceRamp (same, 100);
    EXPECT_EQ (same.getCounter(), 0u);
}

TEST (SampleReducer, TwoKilohertzAtFortyEightHoldsEachCaptureForTwentyFourSamples)
{
    auto reducer = makeReducer (48000.0, 2000.0);
    const auto out = reduceRamp (reducer, 240);

    // The first 24 samples (reduced index 0) pass unchanged.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ (out[static_cast<size_t> (i)], static_cast<float> (i + 1));

    // After that each captured sample is held for 24 samples. The reduced-rate phase is taken in
    // single precision, so a capture instant may slip by one sample; each held value is the input
    // at the moment it was captured.
    int runStart = 24;

    for (int i = 25; i <= 240; ++i)
    {
        if (i < 240 && out[static_cast<size_t> (i)] == out[static_cast<size_t> (runStart)])
            continue;

        EXPECT_EQ (out[static_cast<size_t> (runStart)], static_cast<float> (runStart + 1));

        if (i < 240)
        {
            EXPECT_GE (i - runStart, 23) << runStart;
            EXPECT_LE (i - runStart, 25) << runStart;
        }

        runStart = i;
    }
}

TEST (SampleReducer, CycleRestartsAfterOneSecondPlusOneSample)
{
    auto reducer = makeReducer (48000.0, 2000.0);
    const auto out = reduceRamp (reducer, 48001 + 30);

    // Sample 48001 starts a new cycle: index 0 again, so the next 24 samples pass.
    for (int i = 48001; i < 48001 + 24; ++i)
        EXPECT_EQ (out[static_cast<size_t> (i)], static_cast<float> (i + 1)) << i;

    EXPECT_EQ (out[48001 + 25], static_cast<float> (48001 + 25));
}

TEST (SampleReducer, OneHertzPassesEverythingAndTwoHertzHoldsTheMiddle)
{
    auto oneHertz = makeReducer (48000.0, 1.0);
    const auto passed = reduceRamp (oneHertz, 48001);

    for (int i = 0; i < 48001; ++i)
        ASSERT_EQ (passed[static_cast<size_t> (i)], static_cast<float> (i + 1)) << i;

    auto twoHertz = makeReducer (48000.0, 2.0);
    const auto held = reduceRamp (twoHertz, 48000);

    for (int i = 0; i < 24000; ++i)
        ASSERT_EQ (held[static_cast<size_t> (i)], static_cast<float> (i + 1)) << i;

    for (int i = 24000; i < 48000; ++i)
        ASSERT_EQ (held[static_cast<size_t> (i)], 24001.0f) << i;
}

TEST (SampleReducer, OnlyAChangedTargetRestartsTheCycle)
{
    auto reducer = makeReducer (48000.0, 2000.0);
    reduceRamp (reducer, 30);

    reducer.setTargetRate (2000.0);
    EXPECT_EQ (reducer.getCounter(), 30u);

    reducer.setTargetRate (3000.0);
    EXPECT_EQ (reducer.getCounter(), 0u);
    EXPECT_EQ (reducer.reduceSample (5.0f), 5.0f);
}

//==============================================================================
namespace
{
    /** A settled mono processor with the machine section off and the given settings; mono keeps
        the width stage out of the way, so only the lo-fi stage acts. */
    struct LoFiFixture
    {
        explicit LoFiFixture (std::initializer_list<std::pair<const char*, float>> settings)
        {
            setParameter (processor, "MpowerPower", 0.0f);

            for (const auto& [id, value] : settings)
                setParameter (processor, id, value);

            prepare (processor, 48000.0, 480, 1);
            auto settle = makeSignal (1, 1920, [] (int, int)
                { return 0.0f; });
            processInBlocks (processor, settle, 480);
        }

        juce::AudioBuffer<float> run (juce::AudioBuffer<float> signal)
        {
            processInBlocks (processor, signal, 480);
            return signal;
        }

        RuvidedorAudioProcessor processor;
    };
} // namespace

TEST (LoFiStage, FourBitsCutsTowardZeroOntoHalves)
{
    LoFiFixture fixture ({ { "bitrateKnob", 4.0f } });

    const std::pair<float, float> cases[] = { { 0.3f, 0.0f }, { 0.7f, 0.5f }, { -0.7f, -0.5f }, { 0.49f, 0.0f }, { -0.2f, 0.0f } };

    for (const auto& [in, expected] : cases)
    {
        const auto out = fixture.run (makeSignal (1, 480, [in = in] (int, int)
            { return in; }));
        EXPECT_EQ (out.getSample (0, 479), expected) << in;
    }
}

TEST (LoFiStage, TwentyFourBitsDropsChangesBelowTheGrid)
{
    LoFiFixture fixture ({});
    const auto step = 1.0f / 2097152.0f;
    const auto out = fixture.run (makeSignal (1, 480, [step] (int, int i)
        { return 0.25f + static_cast<float> (i % 4) * step * 0.2f; }));

    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (out.getSample (0, i), 0.25f) << i;
}

TEST (LoFiStage, FullDriveSoftClipsAFullScaleSine)
{
    LoFiFixture fixture ({ { "driveKnob", 2.1f } });
    const auto out = fixture.run (makeSine (1, 4800, 100.0, 48000.0, 1.0f));

    const auto peak = out.getMagnitude (0, 0, 4800);
    EXPECT_NEAR (peak, 0.925f, 0.002f);

    // Much larger inputs approach the make-up gain, about 1.1636.
    const auto loud = fixture.run (makeSignal (1, 480, [] (int, int)
        { return 200.0f; }));
    EXPECT_NEAR (loud.getSample (0, 479), 1.1636f, 0.01f);
}

TEST (LoFiStage, NoDriveLeavesTheQuantisedSignalAlone)
{
    LoFiFixture fixture ({ { "driveKnob", 0.0f }, { "bitrateKnob", 8.0f } });
    const auto out = fixture.run (makeSignal (1, 480, [] (int, int)
        { return 0.5f; }));
    EXPECT_EQ (out.getSample (0, 479), 0.5f);
}

TEST (LoFiStage, SampleRatioAndShiftSetTheHoldLength)
{
    // Ratio 0 at 48 kHz is 2000 Hz: 24-sample holds; a shift of +2 kHz gives 4000 Hz: 12 samples.
    // A capture instant may slip by a sample because the reduced-rate phase is single precision.
    const std::pair<float, int> cases[] = { { 0.0f, 24 }, { 2.0f, 12 } };

    for (const auto& [shift, hold] : cases)
    {
        LoFiFixture fixture ({ { "sampleRatioKnob", 0.0f }, { "shiftKnob", shift } });
        const auto out = fixture.run (makeSignal (1, 960, [] (int, int i)
            { return static_cast<float> (i) / 1024.0f; }));

        int captures = 0, longestRun = 1, run = 1;

        for (int i = 1; i < 960; ++i)
        {
            const auto held = out.getSample (0, i) == out.getSample (0, i - 1);
            captures += held ? 0 : 1;
            run = held ? run + 1 : 1;
            longestRun = juce::jmax (longestRun, run);
        }

        EXPECT_NEAR (captures, 960 / hold, 2) << shift;
        EXPECT_GE (longestRun, hold) << shift;
        EXPECT_LE (longestRun, hold + 1) << shift;
    }
}

TEST (LoFiStage, QuantiserCutsExactlyLikeTheRemainderDefinition)
{
    // The fast grid truncation must give the same values as x - fmod (x, step) at every depth.
    juce::Random random (11);

    for (int bits = 4; bits <= 24; ++bits)
    {
        const BitDepthQuantiser quantise (static_cast<float> (bits));
        const auto step = 1.0f / static_cast<float> (juce::roundToInt (std::pow (2.0f, static_cast<float> (bits) - 3.0f)));
        EXPECT_EQ (quantise.step, step) << bits;

        for (int i = 0; i < 20000; ++i)
        {
            const auto x = (random.nextFloat() * 2.0f - 1.0f) * (i % 2 == 0 ? 1.0f : 40.0f);
            ASSERT_EQ (quantise (x), x - std::fmod (x, step)) << bits << " " << x;
        }
    }
}
