// SPDX-License-Identifier: GPL-3.0-or-later
#include "machines/ConvolutionKernels.h"

// Built with -mavx2 on x86 (see src/CMakeLists.txt); only called where the processor has AVX2.
#if defined(__AVX2__)
    #include "machines/ConvolutionLoops.h"
#endif

namespace ConvolutionKernels
{
    const Loops* avx2() noexcept
    {
#if defined(__AVX2__)
        static constexpr Loops loops { directTapsLoop, multiplyAccumulateLoop };
        return &loops;
#else
        return nullptr;
#endif
    }
} // namespace ConvolutionKernels
