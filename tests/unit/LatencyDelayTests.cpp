// SPDX-License-Identifier: GPL-3.0-or-later
// The delay of the paths around the machine section: the input comes out exactly `delay` samples
// later, and blocks that are only taken into the history (nobody reads them delayed) leave it
// exactly as if they had been delayed too.
#include "helpers/ProcessorHelpers.h"
#include "processor/LatencyDelay.h"

#include <gtest/gtest.h>

TEST (LatencyDelay, BlocksTakenIntoTheHistoryOnlyLeaveLaterBlocksUnchanged)
{
    constexpr int maxBlock = 300;
    auto input = testhelpers::makeNoise (2, 20000, 0.8f, 17);

    for (const auto delay : { 0, 4, 37, 1000 })
    {
        SCOPED_TRACE ("delay " + std::to_string (delay));
        LatencyDelay everyBlock, someBlocks;
        everyBlock.prepare (2, delay, maxBlock);
        someBlocks.prepare (2, delay, maxBlock);

        juce::AudioBuffer<float> a (2, maxBlock), b (2, maxBlock);
        juce::Random random (delay + 1);
        int compared = 0;

        for (int start = 0; start < input.getNumSamples();)
        {
            // Blocks shorter and longer than the delay.
            const auto length = juce::jmin (1 + random.nextInt (maxBlock), input.getNumSamples() - start);
            const juce::AudioBuffer<float> block (input.getArrayOfWritePointers(), 2, start, length);
            everyBlock.process (block, a, length);

            if (random.nextInt (3) == 0)
            {
                someBlocks.push (block, length);
            }
            else
            {
                someBlocks.process (block, b, length);

                for (int ch = 0; ch < 2; ++ch)
                {
                    for (int i = 0; i < length; ++i)
                    {
                        const auto source = start + i - delay;
                        const auto expected = source >= 0 ? input.getSample (ch, source) : 0.0f;
                        ASSERT_EQ (a.getSample (ch, i), expected) << "sample " << start + i;
                        ASSERT_EQ (b.getSample (ch, i), expected) << "sample " << start + i;
                    }
                }

                compared += length;
            }

            start += length;
        }

        EXPECT_GT (compared, input.getNumSamples() / 2);
    }
}
