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

    for (const auto numBins : { 1, 65, 513, 4097 })
    {
        const auto spectra = noise (4 * numBins, numBins);
        std::vector<float> sumA = noise (2 * numBins, 8), sumB = sumA;
        const auto* x = spectra.data();
        const auto* h = spectra.data() + 2 * numBins;
        baseline.multiplyAccumulate (sumA.data(), sumA.data() + numBins, x, x + numBins, h, h + numBins, numBins);
        avx2->multiplyAccumulate (sumB.data(), sumB.data() + numBins, x, x + numBins, h, h + numBins, numBins);
        ASSERT_TRUE (sameBits (sumA, sumB)) << numBins << " bins";
        EXPECT_FALSE (sameBits (sumA, noise (2 * numBins, 8)));
    }
}
