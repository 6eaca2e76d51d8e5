// SPDX-License-Identifier: GPL-3.0-or-later
#include "machines/ConvolutionKernels.h"

#include "machines/ConvolutionLoops.h"

namespace ConvolutionKernels
{
    const Loops& baseline() noexcept
    {
        static constexpr Loops loops { directTapsLoop, multiplyAccumulateLoop };
        return loops;
    }

    const Loops& best() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        // The choice is made once, on the first call, and kept; a build without AVX2 code gets
        // nullptr from avx2(), which keeps the baseline.
        static const auto* const chosen = __builtin_cpu_supports ("avx2") && avx2() != nullptr ? avx2() : &baseline();
        return *chosen;
#else
        return baseline();
#endif
    }
} // namespace ConvolutionKernels
