// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The hysteresis arithmetic with fused multiply-add, for the translation units that build it with
// an instruction set that has it (each only called after a run-time check of the processor).
// Every multiply-add is written out, and the units are built without contraction, so every
// encoding computes the same bits.

#include <immintrin.h>

namespace hysteresis_kernel
{
    inline double mulAdd (double a, double b, double c) noexcept
    {
        return __builtin_fma (a, b, c);
    }

    template <typename V>
    inline V mulAdd (V a, V b, V c) noexcept
    {
        if constexpr (sizeof (V) == 32)
            return reinterpret_cast<V> (_mm256_fmadd_pd (reinterpret_cast<__m256d> (a), reinterpret_cast<__m256d> (b), reinterpret_cast<__m256d> (c)));
        else
            return reinterpret_cast<V> (_mm_fmadd_pd (reinterpret_cast<__m128d> (a), reinterpret_cast<__m128d> (b), reinterpret_cast<__m128d> (c)));
    }
} // namespace hysteresis_kernel

#include "machines/HysteresisKernel.h"
