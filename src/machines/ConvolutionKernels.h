// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/**
    The partitioned convolution's inner loops (see ConvolutionLoops.h), built for the baseline
    instruction set and, on x86, for AVX2, whose vectors are twice as wide. best() picks the
    build the processor can run once; both give the same samples bit for bit.
*/
namespace ConvolutionKernels
{
    struct Loops
    {
        /** sum[i] = taps applied to the input ending at current[i], for numSamples samples. */
        void (*directTaps) (float* sum, const float* current, const float* taps, int numTaps, int numSamples) noexcept;

        /** One level's sum of products of its ring of input spectra with the response's
            partitions, over numBins bins (rounded up to 16) of split-format spectra. */
        void (*multiplyAccumulate) (float* sum, const float* inputSpectra, const float* responseSpectra, int stride, int newestSlot, int count, int numBins) noexcept;
    };

    /** The baseline build. */
    const Loops& baseline() noexcept;

    /** The AVX2 build, or nullptr where there is none. */
    const Loops* avx2() noexcept;

    /** The fastest build this processor runs. */
    const Loops& best() noexcept;
} // namespace ConvolutionKernels
