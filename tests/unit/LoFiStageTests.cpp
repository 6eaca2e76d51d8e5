// SPDX-License-Identifier: GPL-3.0-or-later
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

    struct Run
    {
        int start, length;
    };

    /** The runs of equal values in a reducer's output, in order. */
    std::vector<Run> holdRuns (const std::vector<float>& out)
    {
        std::vector<Run> runs;

        for (int i = 0; i < static_cast<int> (out.size()); ++i)
        {
            if (runs.empty() || out[static_cast<size_t> (i)] != out[static_cast<size_t> (runs.back().start)])
                runs.push_back ({ i, 0 });

            ++runs.back().length;
        }

        return runs;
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

    // Each captured sample, the first one included, is held for 24 samples. The reduced-rate
    // phase is taken in single precision, so a capture instant may slip by one sample; each held
    // value is the input at the moment it was captured.
    const auto runs = holdRuns (out);
    ASSERT_EQ (runs.front().start, 0);
    EXPECT_EQ (runs.front().length, 24);

    for (size_t r = 0; r + 1 < runs.size(); ++r)
    {
        EXPECT_GE (runs[r].length, 23) << runs[r].start;
        EXPECT_LE (runs[r].length, 25) << runs[r].start;
        EXPECT_EQ (out[static_cast<size_t> (runs[r].start)], static_cast<float> (runs[r].start + 1));
    }
}

TEST (SampleReducer, CycleRestartCapturesOnceAndKeepsTheHoldLength)
{
    auto reducer = makeReducer (48000.0, 2000.0);
    const auto out = reduceRamp (reducer, 3 * 48001 + 100);

    // A cycle lasts 48001 samples; each restart captures one sample and holds it like any other,
    // so the hold lengths run on undisturbed across the restarts (no unheld samples, no tick).
    for (const auto restart : { 48001, 2 * 48001, 3 * 48001 })
    {
        SCOPED_TRACE (restart);
        EXPECT_EQ (out[static_cast<size_t> (restart)], static_cast<float> (restart + 1));
        EXPECT_EQ (out[static_cast<size_t> (restart + 23)], static_cast<float> (restart + 1));
    }

    const auto runs = holdRuns (out);

    for (size_t r = 0; r + 1 < runs.size(); ++r)
    {
        ASSERT_GE (runs[r].length, 23) << runs[r].start;
        ASSERT_LE (runs[r].length, 25) << runs[r].start;
    }
}

TEST (SampleReducer, OneHertzHoldsTheFirstSampleAndTwoHertzHoldsTheMiddle)
{
    auto oneHertz = makeReducer (48000.0, 1.0);
    const auto held = reduceRamp (oneHertz, 48001 + 10);

    // Index 1 is only reached by the cycle's very last sample.
    for (int i = 0; i < 48000; ++i)
        ASSERT_EQ (held[static_cast<size_t> (i)], 1.0f) << i;

    EXPECT_EQ (held[48001 + 5], 48002.0f);

    auto twoHertz = makeReducer (48000.0, 2.0);
    const auto halves = reduceRamp (twoHertz, 48000);

    for (int i = 0; i < 24000; ++i)
        ASSERT_EQ (halves[static_cast<size_t> (i)], 1.0f) << i;

    for (int i = 24000; i < 48000; ++i)
        ASSERT_EQ (halves[static_cast<size_t> (i)], 24001.0f) << i;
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

        /** Runs the signal through and returns the output lined up with it: the output is
            delayed by the processor's latency, so the run goes on that much longer, holding the
            signal's last value. */
        juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& signal)
        {
            const auto latency = processor.getLatencySamples();
            const auto length = signal.getNumSamples();
            juce::AudioBuffer<float> padded (signal.getNumChannels(), length + latency);

            for (int ch = 0; ch < signal.getNumChannels(); ++ch)
            {
                padded.copyFrom (ch, 0, signal, ch, 0, length);
                juce::FloatVectorOperations::fill (padded.getWritePointer (ch, length), signal.getSample (ch, length - 1), latency);
            }

            processInBlocks (processor, padded, 480);
            juce::AudioBuffer<float> out (signal.getNumChannels(), length);

            for (int ch = 0; ch < signal.getNumChannels(); ++ch)
                out.copyFrom (ch, 0, padded, ch, latency, length);

            return out;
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

TEST (LoFiStage, HoldLengthsRunOnAcrossTheOnceASecondRestart)
{
    // 3 kHz at 48 kHz: 16-sample holds. Every restart of the reducer's one-second cycle used to
    // let some 17 samples through unheld, a tick once a second on every reduced signal.
    LoFiFixture fixture ({ { "sampleRatioKnob", 1000.0f / 46000.0f } });
    // A slow rising ramp: every held value is different, so each hold shows as one run.
    constexpr int length = 3 * 48000 + 4800;
    const auto out = fixture.run (makeSignal (1, length, [] (int, int i)
        { return static_cast<float> (i) / 200000.0f; }));

    int runStart = 0, shortest = length, longest = 0, runs = 0;

    for (int i = 1; i < length; ++i)
    {
        if (out.getSample (0, i) == out.getSample (0, i - 1))
            continue;

        if (runStart > 0)
        {
            shortest = juce::jmin (shortest, i - runStart);
            longest = juce::jmax (longest, i - runStart);
            ++runs;
        }

        runStart = i;
    }

    EXPECT_GT (runs, 3 * 2900);
    EXPECT_GE (shortest, 15);
    EXPECT_LE (longest, 17);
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
