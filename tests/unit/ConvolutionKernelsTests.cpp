// SPDX-License-Identifier: GPL-3.0-or-later
// The convolution's inner loops built for AVX2 give the baseline build's results bit for bit, so
// the machines sound the same on every processor.
#include "helpers/ProcessorHelpers.h"
#include "machines/ConvolutionKernels.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }

    std::vector<float> noise (int length, juce::int64 seed)
    {
        const auto buffer = testhelpers::makeNoise (1, length, 1.0f, seed);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + length };
    }
} // namespace

TEST (ConvolutionKernels, TheAvx2BuildGivesTheBaselineResults)
{
    const auto* avx2 = ConvolutionKernels::avx2();

    if (avx2 == nullptr || ! __builtin_cpu_supports ("avx2"))
        GTEST_SKIP() << "no AVX2 build or no AVX2 on this processor";

    const auto& baseline = ConvolutionKernels::baseline();
    const auto input = noise (64 + 64, 3);
    const auto taps = noise (64, 4);

    // Every chunk length and tap count the convolution uses, odd ones included.
    for (const auto numTaps : { 1, 7, 64 })
    {
        for (int numSamples = 1; numSamples <= 64; ++numSamples)
        {
            std::vector<float> a (64, -1.0f), b (64, -1.0f);
            baseline.directTaps (a.data(), input.data() + 64, taps.data(), numTaps, numSamples);
            avx2->directTaps (b.data(), input.data() + 64, taps.data(), numTaps, numSamples);
            ASSERT_TRUE (sameBits (a, b)) << numTaps << " taps, " << numSamples << " samples";
            ASSERT_NE (a[0], -1.0f);
        }
    }

    // One level's ring of input spectra against its response partitions, with the newest input
    // at every slot: the products are checked against a plain sum over the partitions.
    for (const auto numBins : { 1, 65, 513, 4097 })
    {
        const auto stride = (numBins + 15) & ~15;

        for (const auto count : { 1, 3, 7 })
        {
            const auto inputs = noise (2 * stride * count, numBins + count);
            const auto response = noise (2 * stride * count, 2 * numBins + count);

            for (int newest = 0; newest < count; ++newest)
            {
                std::vector<float> sumA (static_cast<size_t> (2 * stride), -1.0f), sumB = sumA;
                baseline.multiplyAccumulate (sumA.data(), inputs.data(), response.data(), stride, newest, count, numBins);
                avx2->multiplyAccumulate (sumB.data(), inputs.data(), response.data(), stride, newest, count, numBins);
                ASSERT_TRUE (sameBits (sumA, sumB)) << numBins << " bins, " << count << " partitions";

                for (int k = 0; k < numBins; ++k)
                {
                    double re = 0.0, im = 0.0;

                    for (int p = 0; p < count; ++p)
                    {
                        const auto* x = inputs.data() + 2 * stride * ((newest - p + count) % count);
                        const auto* h = response.data() + 2 * stride * p;
                        re += static_cast<double> (x[k]) * h[k] - static_cast<double> (x[stride + k]) * h[stride + k];
                        im += static_cast<double> (x[k]) * h[stride + k] + static_cast<double> (x[stride + k]) * h[k];
                    }

                    ASSERT_NEAR (sumA[static_cast<size_t> (k)], re, 1e-5) << "bin " << k;
                    ASSERT_NEAR (sumA[static_cast<size_t> (stride + k)], im, 1e-5) << "bin " << k;
                }
            }
        }
    }
}
