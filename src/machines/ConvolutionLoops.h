// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two inner loops of the partitioned convolution. This header is compiled twice, by
// ConvolutionKernels.cpp for the baseline instruction set and by ConvolutionKernelsAvx2.cpp for
// processors with AVX2, each into its own translation unit (hence the unnamed namespace). Neither
// build fuses a product into a sum, and the loops only run across independent samples or bins,
// so both builds round every value the same way: they give the same samples bit for bit.

namespace
{
    // Eight floats in one register (two in the baseline build); loads and stores need no alignment.
    using Float8 = float __attribute__ ((vector_size (32)));

    inline Float8 load8 (const float* p) noexcept
    {
        Float8 v;
        __builtin_memcpy (&v, p, sizeof (v));
        return v;
    }

    inline void store8 (float* p, Float8 v) noexcept
    {
        __builtin_memcpy (p, &v, sizeof (v));
    }

    /** sum[j] for j < 8 vectors, each starting from 0 with the taps added in order from the
        first, kept in registers across all the taps. */
    template <int vectors>
    inline void directTapsBlock (float* __restrict sum, const float* current, const float* __restrict taps, int numTaps) noexcept
    {
        Float8 accumulator[static_cast<unsigned> (vectors)] = {};

        for (int tap = 0; tap < numTaps; ++tap)
        {
            const auto gain = Float8 {} + taps[tap];
            const auto* input = current - tap;

            for (int v = 0; v < vectors; ++v)
                accumulator[v] += gain * load8 (input + 8 * v);
        }

        for (int v = 0; v < vectors; ++v)
            store8 (sum + 8 * v, accumulator[v]);
    }

    /** sum[i] = the first numTaps taps applied to the input up to current[i], the taps added in
        order from the first, starting from 0. current[-tap] must be readable for every tap. */
    void directTapsLoop (float* __restrict sum, const float* current, const float* __restrict taps, int numTaps, int numSamples) noexcept
    {
        int i = 0;

        for (; i + 64 <= numSamples; i += 64)
            directTapsBlock<8> (sum + i, current + i, taps, numTaps);

        for (; i + 8 <= numSamples; i += 8)
            directTapsBlock<1> (sum + i, current + i, taps, numTaps);

        for (; i < numSamples; ++i)
        {
            auto accumulator = 0.0f;

            for (int tap = 0; tap < numTaps; ++tap)
                accumulator += taps[tap] * current[i - tap];

            sum[i] = accumulator;
        }
    }

    /** The bins of one level's sum of products, sixteen at a time: input spectrum n - p times
        response partition p, added in order from p = 0, starting from 0, in registers across all
        partitions. Spectra are split (stride real parts, then the imaginary parts); the input
        spectra form a ring of count slots whose newest is newestSlot. Every bin up to numBins
        rounded up to 16 is written, which the stride leaves room for. */
    void multiplyAccumulateLoop (float* __restrict sum,
        const float* __restrict inputSpectra,
        const float* __restrict responseSpectra,
        int stride,
        int newestSlot,
        int count,
        int numBins) noexcept
    {
        for (int k = 0; k < numBins; k += 16)
        {
            Float8 re[2] = {}, im[2] = {};

            for (int partition = 0; partition < count; ++partition)
            {
                const auto inputSlot = newestSlot >= partition ? newestSlot - partition : newestSlot - partition + count;
                const auto* x = inputSpectra + 2 * stride * inputSlot + k;
                const auto* h = responseSpectra + 2 * stride * partition + k;

                for (int v = 0; v < 2; ++v)
                {
                    const auto xRe = load8 (x + 8 * v), xIm = load8 (x + stride + 8 * v);
                    const auto hRe = load8 (h + 8 * v), hIm = load8 (h + stride + 8 * v);
                    re[v] += xRe * hRe - xIm * hIm;
                    im[v] += xRe * hIm + xIm * hRe;
                }
            }

            for (int v = 0; v < 2; ++v)
            {
                store8 (sum + k + 8 * v, re[v]);
                store8 (sum + stride + k + 8 * v, im[v]);
            }
        }
    }
} // namespace
