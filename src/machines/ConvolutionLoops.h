#pragma once

// The two inner loops of the partitioned convolution. This header is compiled twice, by
// ConvolutionKernels.cpp for the baseline instruction set and by ConvolutionKernelsAvx2.cpp for
// processors with AVX2, each into its own translation unit (hence the unnamed namespace). Neither
// build fuses a product into a sum, and the loops only run across independent samples or bins,
// so both builds round every value the same way: they give the same samples bit for bit.

namespace
{
    /** sum[i] = the first numTaps taps applied to the input up to current[i], the taps added in
        order from the first, starting from 0. current[-tap] must be readable for every tap. */
    void directTapsLoop (float* __restrict sum, const float* current, const float* __restrict taps, int numTaps, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            sum[i] = 0.0f;

        for (int tap = 0; tap < numTaps; ++tap)
        {
            const auto gain = taps[tap];
            const float* __restrict input = current - tap;

            for (int i = 0; i < numSamples; ++i)
                sum[i] += gain * input[i];
        }
    }

    /** sum += x * h over the bins of split-format spectra. */
    void multiplyAccumulateLoop (float* __restrict sumRe,
        float* __restrict sumIm,
        const float* __restrict xRe,
        const float* __restrict xIm,
        const float* __restrict hRe,
        const float* __restrict hIm,
        int numBins) noexcept
    {
        for (int k = 0; k < numBins; ++k)
        {
            sumRe[k] += xRe[k] * hRe[k] - xIm[k] * hIm[k];
            sumIm[k] += xRe[k] * hIm[k] + xIm[k] * hRe[k];
        }
    }
} // namespace
