// SPDX-License-Identifier: GPL-3.0-or-later
// The machines' oversampler never allocates once prepared: at every factor, in mono and stereo,
// for every block length up to the prepared one, and across resets.
#include "helpers/ProcessorHelpers.h"
#include "machines/TwoChannelOversampler.h"
#include "realtime/AllocationCounter.h"

#include <gtest/gtest.h>

// Runs the oversampler at every block length, in stereo and mono, and fails if any call allocates
// or frees.
TEST (RealtimeSafety, OversamplerNeverAllocatesWhileItRuns)
{
    constexpr int preparedBlock = 256;
    auto audio = testhelpers::makeNoise (2, preparedBlock, 0.5f, 31);

    // Five oversamplers in turn, one for each stage count from 0 to 4, each prepared once for 256
    // samples.
    for (int numStages = 0; numStages < 5; ++numStages)
    {
        TwoChannelOversampler oversampler (numStages);
        oversampler.initProcessing (preparedBlock);
        long allocations = 0, releases = 0;

        // Stereo runs first, then mono, on the same prepared oversampler.
        for (const auto numChannels : { 2, 1 })
        {
            for (int length = 1; length <= preparedBlock; ++length)
            {
                // The block wraps the noise buffer's own channels, covering every length from 1 to
                // the prepared 256.
                juce::dsp::AudioBlock<float> block (audio.getArrayOfWritePointers(), static_cast<size_t> (numChannels), static_cast<size_t> (length));
                AllocationCounter::arm();
                oversampler.processSamplesUp (block);
                oversampler.processSamplesDown (block);

                // Resets at lengths 50, 100, 150, 200 and 250 happen inside the armed span, so any
                // allocation by reset is counted too.
                if (length % 50 == 0)
                    oversampler.reset();

                const auto counts = AllocationCounter::disarm();
                allocations += counts.allocations;
                releases += counts.releases;
            }
        }

        // The totals cover both channel counts and all 256 lengths for this stage count.
        EXPECT_EQ (allocations, 0) << "factor " << oversampler.getFactor();
        EXPECT_EQ (releases, 0) << "factor " << oversampler.getFactor();
    }
}
