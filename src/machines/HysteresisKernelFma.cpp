// The hysteresis arithmetic for processors with fused multiply-add (built with -mavx2 -mfma;
// only called after a run-time check of the processor).
#if defined(__x86_64__) || defined(__i386__)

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

const HysteresisKernel* fusedHysteresisKernel() noexcept
{
    return &hysteresis_kernel::kernel;
}

#endif
