// SPDX-License-Identifier: GPL-3.0-or-later
// The hysteresis arithmetic with fused multiply-add, encoded for AVX2 (built with -mavx2 -mfma).
#if defined(__x86_64__) || defined(__i386__)

    #include "machines/HysteresisKernelFused.h"

const HysteresisKernel* fusedHysteresisKernel() noexcept
{
    return &hysteresis_kernel::kernel;
}

#endif
