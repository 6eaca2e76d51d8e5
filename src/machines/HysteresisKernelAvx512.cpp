// SPDX-License-Identifier: GPL-3.0-or-later
// The hysteresis arithmetic with fused multiply-add, encoded for AVX-512 (built with -mavx512f
// -mavx512vl -mavx512dq). The vectors stay 128 and 256 bits wide; what the solver gains is
// thirty-two registers instead of sixteen, so its constants and the sample's coefficients stay in
// registers, and selections through mask registers.
#if defined(__x86_64__) || defined(__i386__)

    #include "machines/HysteresisKernelFused.h"

const HysteresisKernel* fusedWideRegisterHysteresisKernel() noexcept
{
    return &hysteresis_kernel::kernel;
}

#endif
