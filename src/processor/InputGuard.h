// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstring>

/**
    Keeps what is not audio out of the chain: a NaN, an infinity, or a finite value so large that
    no recording or synthesis gives it (beyond +120 dBFS; such values come from a broken stage
    upstream) is taken as silence before any filter, machine or meter sees it. A filter that was
    fed one of them would hold it in its state and ring with it, or carry it for good.

    The test looks only at the bits of each sample (exponent and mantissa against those of the
    bound), so the check of a clean block is one integer comparison per sample that the compiler
    turns into vector code; samples are only rewritten when there is something to replace.
*/
namespace InputGuard
{
    /** The largest magnitude taken as audio: 2^20, about +120 dBFS. */
    constexpr float largestMagnitude = 1048576.0f;

    /** True when x is a value the chain takes as audio: finite and within the bound. */
    inline bool isAudio (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        std::uint32_t boundBits;
        std::memcpy (&boundBits, &largestMagnitude, sizeof boundBits);

        // Infinities and NaNs have the largest exponent, so their magnitudes' bits order above
        // those of every finite float.
        return (bits & 0x7fffffffu) <= boundBits;
    }

    /** The number of samples that are not audio. */
    inline int countNonAudio (const float* samples, int numSamples) noexcept
    {
        int count = 0;

        for (int i = 0; i < numSamples; ++i)
            count += isAudio (samples[i]) ? 0 : 1;

        return count;
    }

    /** Replaces every sample that is not audio with 0. */
    inline void silenceNonAudio (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = isAudio (samples[i]) ? samples[i] : 0.0f;
    }
} // namespace InputGuard
