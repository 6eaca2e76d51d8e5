// SPDX-License-Identifier: GPL-3.0-or-later
// The two-band width stage: what each width does to mid and side, and where the crossover lies.
#include "helpers/ProcessorHelpers.h"
#include "processor/CrosstalkProcessor.h"

#include <gtest/gtest.h>

using namespace testhelpers;

namespace
{
    juce::AudioBuffer<float> runWidth (juce::AudioBuffer<float> signal, float widthPosition, double sampleRate = 44100.0)
    {
        CrosstalkProcessor stage;
        stage.prepare (sampleRate, 2, signal.getNumSamples());
        stage.process (signal, widthPosition);
        return signal;
    }

    /** A sine in the left channel only. */
    juce::AudioBuffer<float> leftOnly (double frequency, double sampleRate, int numSamples)
    {
        return makeSignal (2, numSamples, [=] (int ch, int i)
            { return ch == 0 ? static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)) : 0.0f; });
    }
} // namespace

TEST (WidthStage, CentreLeavesTheSignalUnchanged)
{
    const auto input = makeNoise (2, 4096, 0.8f);
    EXPECT_LT (maxDifference (runWidth (input, 0.5f), input), 1e-6f);
}

TEST (WidthStage, NarrowestMakesBothBandsMono)
{
    const auto input = makeNoise (2, 4096, 0.8f);
    const auto out = runWidth (input, 0.0f);

    for (int i = 0; i < 4096; ++i)
    {
        const auto mid = (input.getSample (0, i) + input.getSample (1, i)) * 0.5f;
        ASSERT_NEAR (out.getSample (0, i), mid, 1e-6f);
        ASSERT_NEAR (out.getSample (1, i), mid, 1e-6f);
    }
}

TEST (WidthStage, WidestLeavesAMonoSignalAlone)
{
    const auto input = makeSignal (2, 4096, [] (int, int i)
        { return std::sin (static_cast<float> (i) * 0.3f) * 0.7f; });
    EXPECT_LT (maxDifference (runWidth (input, 1.0f), input), 1e-6f);
}

TEST (WidthStage, WidestDoublesTheHighSideAndKeepsTheLowBand)
{
    const double rate = 44100.0;
    const auto high = runWidth (leftOnly (12000.0, rate, 8820), 1.0f);
    EXPECT_NEAR (amplitudeAt (high.getReadPointer (0), 4410, 4410, 12000.0, rate), 1.5, 0.02);
    EXPECT_NEAR (amplitudeAt (high.getReadPointer (1), 4410, 4410, 12000.0, rate), 0.5, 0.02);

    const auto low = runWidth (leftOnly (20.0, rate, 44100), 1.0f);
    EXPECT_NEAR (amplitudeAt (low.getReadPointer (0), 22050, 22050, 20.0, rate), 1.0, 0.01);
    EXPECT_LT (amplitudeAt (low.getReadPointer (1), 22050, 22050, 20.0, rate), 0.04);
}

TEST (WidthStage, CrossoverSitsAtThreeHundredHertzAtEveryRate)
{
    // At the crossover the high band carries 1/sqrt(2) of the input, so widening a left-only sine
    // puts half of that, inverted, into the right channel (at 48 kHz a crossover left at its
    // 44.1 kHz design would give 0.338 here, at 96 kHz 0.209).
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto numSamples = static_cast<int> (rate);
        const double crossover = CrosstalkProcessor::crossoverFrequency;
        const auto out = runWidth (leftOnly (crossover, rate, numSamples), 1.0f, rate);
        const auto right = amplitudeAt (out.getReadPointer (1), numSamples / 2, numSamples / 2, crossover, rate);
        EXPECT_NEAR (right, 0.5 / std::sqrt (2.0), 0.005) << rate;

        // Width 0 still leaves the signal as it was: the bands sum back to the input.
        const auto input = makeNoise (2, 8192, 0.8f);
        EXPECT_LT (maxDifference (runWidth (input, 0.5f, rate), input), 1e-6f) << rate;
    }
}

TEST (WidthStage, AGlideEndsOnExactlyTheSettledBalance)
{
    // One stage moves from centre to each width in the middle of a run, the other sits at that
    // width from the start; the crossover's history does not depend on the width, so once the
    // glide is over the two must give the same samples bit for bit.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    const auto glideEnd = 4 * blockSize + static_cast<int> (CrosstalkProcessor::rampSeconds * rate);

    for (const auto width : { 0.0f, 0.3f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (width);
        const auto input = makeNoise (2, 8192, 0.8f, 3);
        auto moved = input;
        auto settled = input;
        CrosstalkProcessor moving, fixed;
        moving.prepare (rate, 2, blockSize);
        fixed.prepare (rate, 2, blockSize);

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> a (moved.getArrayOfWritePointers(), 2, start, blockSize);
            juce::AudioBuffer<float> b (settled.getArrayOfWritePointers(), 2, start, blockSize);
            moving.process (a, start < 4 * blockSize ? 0.5f : width);
            fixed.process (b, width);
        }

        EXPECT_GT (maxDifference (moved, settled), 1e-3f) << "the glide left no trace";
        EXPECT_TRUE (bitIdenticalFrom (moved, settled, glideEnd));
    }
}
