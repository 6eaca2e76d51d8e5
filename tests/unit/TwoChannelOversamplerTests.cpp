// SPDX-License-Identifier: GPL-3.0-or-later
// The machines' oversampler against JUCE's own, set up as the machines used it (half-band
// polyphase IIR, maximum quality, integer latency): the same delay, and the same samples bit for
// bit, up and down, at every factor, in mono and stereo, for any cut into blocks and across resets.
#include "helpers/ProcessorHelpers.h"
#include "machines/TwoChannelOversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
    // Both oversamplers are prepared for this many samples, and no block in the test is longer,
    // because the length is capped at maxBlock.
    constexpr int maxBlock = 512;

    // The reference always has two channels, whatever the test feeds it. numStages counts
    // halvings, so 3 stages give 8 times the rate.
    std::unique_ptr<juce::dsp::Oversampling<float>> makeReference (int numStages)
    {
        auto reference = std::make_unique<juce::dsp::Oversampling<float>> (2,
            static_cast<size_t> (numStages),
            juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
            true,
            false);
        // With integer latency on, the reported delay is a whole number of samples, which the
        // delay test checks by rounding it.
        reference->setUsingIntegerLatency (true);
        reference->initProcessing (maxBlock);
        return reference;
    }

    /** Something for the oversampled signal to go through on the way, as the hysteresis does. */
    void shape (const juce::dsp::AudioBlock<float>& block)
    {
        // tanh is applied in place to every sample of every channel. It is nonlinear, so the down
        // path filters a signal that differs from the up path's output.
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
            for (size_t i = 0; i < block.getNumSamples(); ++i)
                block.setSample (static_cast<int> (ch), static_cast<int> (i), std::tanh (block.getSample (static_cast<int> (ch), static_cast<int> (i))));
    }

    // Returns false at the first mismatch, either in shape or in a sample. `where` then says what
    // differed, ready for the assertion message.
    bool sameBits (const juce::dsp::AudioBlock<float>& a, const juce::dsp::AudioBlock<float>& b, std::string& where)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        {
            where = "shape " + std::to_string (a.getNumChannels()) + "x" + std::to_string (a.getNumSamples()) + " against "
                    + std::to_string (b.getNumChannels()) + "x" + std::to_string (b.getNumSamples());
            return false;
        }

        for (size_t ch = 0; ch < a.getNumChannels(); ++ch)
        {
            for (size_t i = 0; i < a.getNumSamples(); ++i)
            {
                const auto x = a.getSample (static_cast<int> (ch), static_cast<int> (i));
                const auto y = b.getSample (static_cast<int> (ch), static_cast<int> (i));

                // memcmp rather than == makes 0.0f and -0.0f count as different and lets identical
                // NaN bit patterns match.
                if (std::memcmp (&x, &y, sizeof (float)) != 0)
                {
                    where = "channel " + std::to_string (ch) + ", sample " + std::to_string (i) + ": " + std::to_string (x) + " against "
                            + std::to_string (y);
                    return false;
                }
            }
        }

        return true;
    }

    // The parameter is the number of stages. The factor is 1 << stages.
    class EveryFactor : public ::testing::TestWithParam<int>
    {
    };
} // namespace

TEST_P (EveryFactor, ReportsJucesDelayInWholeSamples)
{
    const auto numStages = GetParam();
    TwoChannelOversampler oversampler (numStages);
    const auto reference = makeReference (numStages);

    // For example, 4 stages must give a factor of 16.
    EXPECT_EQ (oversampler.getFactor(), 1 << numStages);
    EXPECT_EQ (oversampler.getLatencyInSamples(), reference->getLatencyInSamples());
    EXPECT_EQ (oversampler.getLatencyInSamples(), std::round (oversampler.getLatencyInSamples()));
}

TEST_P (EveryFactor, GivesJucesSamplesBitForBit)
{
    const auto numStages = GetParam();
    juce::ScopedNoDenormals noDenormals;

    for (const auto numChannels : { 2, 1 })
    {
        SCOPED_TRACE (std::to_string (numChannels) + " channels");
        TwoChannelOversampler oversampler (numStages);
        // makeReference initialises the reference itself. Ours must be initialised here, before
        // any block is processed.
        oversampler.initProcessing (maxBlock);
        const auto reference = makeReference (numStages);

        const auto input = testhelpers::makeSectionedNoise (numChannels, 12000, 1500, { 0.3f, 4.0f, 0.0f, 1.0e-6f }, 7);
        juce::AudioBuffer<float> ours (input), theirs (input);
        juce::Random blockSizes (3);
        int start = 0;

        for (int block = 0; start < input.getNumSamples(); ++block)
        {
            // Every length up to the prepared one, and a restart from silence now and then.
            const auto length = juce::jmin (block % 3 == 0 ? maxBlock : 1 + blockSizes.nextInt (maxBlock), input.getNumSamples() - start);

            // Both sides are reset at the same blocks, so their filter states stay in step.
            if (block == 9 || block == 30)
            {
                oversampler.reset();
                reference->reset();
            }

            // Views of `length` samples starting at `start` are taken, so each side processes its
            // own buffer in place.
            juce::dsp::AudioBlock<float> ourBlock (ours.getArrayOfWritePointers(), static_cast<size_t> (numChannels), static_cast<size_t> (start), static_cast<size_t> (length));
            juce::dsp::AudioBlock<float> theirBlock (theirs.getArrayOfWritePointers(), static_cast<size_t> (numChannels), static_cast<size_t> (start), static_cast<size_t> (length));

            const auto ourUp = oversampler.processSamplesUp (ourBlock);
            // The reference's up block always has two channels. Taking the first numChannels keeps
            // the shapes equal in the mono run.
            const auto theirUp = reference->processSamplesUp (theirBlock).getSubsetChannelBlock (0, static_cast<size_t> (numChannels));
            std::string where;
            // ASSERT ends the test at the first differing block, so later mismatches caused by
            // that one are not reported.
            ASSERT_TRUE (sameBits (ourUp, theirUp, where)) << "up, block " << block << ", " << where;

            // Both up blocks get the same shaping, so the down paths see equal input whenever the
            // up paths matched.
            shape (ourUp);
            shape (theirUp);
            // The down pass writes the result back into the original block, which sameBits then
            // compares.
            oversampler.processSamplesDown (ourBlock);
            reference->processSamplesDown (theirBlock);
            ASSERT_TRUE (sameBits (ourBlock, theirBlock, where)) << "down, block " << block << ", " << where;

            start += length;
        }

        // The comparison means something only if the signal came through.
        EXPECT_GT (ours.getMagnitude (0, 0, ours.getNumSamples()), 0.5f);
    }
}

// Range (0, 5) gives 0 to 4 stages, so factors 1 to 16, and each case is named after its factor.
INSTANTIATE_TEST_SUITE_P (TwoChannelOversampler, EveryFactor, ::testing::Range (0, 5), [] (const ::testing::TestParamInfo<int>& numStages)
    { return "factor" + std::to_string (1 << numStages.param); });
