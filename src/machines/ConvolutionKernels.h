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

        /** sum += x * h over numBins bins of split-format spectra. */
        void (*multiplyAccumulate) (float* sumRe, float* sumIm, const float* xRe, const float* xIm, const float* hRe, const float* hIm, int numBins) noexcept;
    };

    /** The baseline build. */
    const Loops& baseline() noexcept;

    /** The AVX2 build, or nullptr where there is none. */
    const Loops* avx2() noexcept;

    /** The fastest build this processor runs. */
    const Loops& best() noexcept;
} // namespace ConvolutionKernels
