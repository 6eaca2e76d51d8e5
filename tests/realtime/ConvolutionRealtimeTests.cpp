// SPDX-License-Identifier: GPL-3.0-or-later
// The machines' convolution never allocates while it runs, at any call length, with every level of
// partitions in use (FFTW may allocate scratch memory inside some of its algorithms; the plans must
// not pick those).
#include "helpers/ProcessorHelpers.h"
#include "machines/PartitionedConvolution.h"
#include "machines/TapeTypeProcessor.h"
#include "realtime/AllocationCounter.h"

#include <gtest/gtest.h>

TEST (RealtimeSafety, ConvolutionNeverAllocatesWhileItRuns)
{
    // The longest response at the highest common rate: the most partitions of every size.
    const auto response = TapeTypeProcessor::loadImpulseResponse (TapeType::type1, TapeSpeed::speed0, 192000.0);
    PartitionedConvolution convolution;
    convolution.prepare (response);
    ASSERT_EQ (convolution.getPartitionSizes(), (std::vector<int> { 64, 512, 4096 }));

    auto audio = testhelpers::makeNoise (2, 3 * response.getNumSamples(), 0.5f, 12);
    long allocations = 0, releases = 0;
    int start = 0;

    for (int length = 1; start < audio.getNumSamples(); length = length % 1000 + 37)
    {
        const auto n = juce::jmin (length, audio.getNumSamples() - start);
        AllocationCounter::arm();

        for (int ch = 0; ch < 2; ++ch)
            convolution.process (ch, audio.getWritePointer (ch, start), n);

        if (start > audio.getNumSamples() / 2)
            convolution.reset();

        const auto counts = AllocationCounter::disarm();
        allocations += counts.allocations;
        releases += counts.releases;
        start += n;
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (releases, 0);
}
