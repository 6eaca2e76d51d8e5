// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>

/**
    Cuts a sample toward zero onto the grid of a bit depth: onto multiples of 1 / levels, with
    levels = 2^(bits - 3) (2 at 4 bits up to 2^21 at 24 bits).

    The result equals x - fmod (x, 1 / levels), the truncation the lo-fi stage is defined by. With a
    power-of-two grid the scaling is exact, so truncating to a whole number gives the same value
    without computing the exact remainder, which costs several times more per sample.
*/
struct BitDepthQuantiser
{
    /** Sets the grid for a bit depth of 4 to 24 bits (rounded to a whole number). */
    explicit BitDepthQuantiser (float bits) noexcept
        : levels (std::ldexp (1.0f, std::clamp (static_cast<int> (std::lround (bits)) - 3, 1, 21)))
        , step (1.0f / levels)
    {
    }

    /** Quantises one sample. */
    float operator() (float x) const noexcept { return std::trunc (x * levels) * step; }

    /** Grid steps per unit of amplitude. */
    float levels;

    /** The grid step, 1 / levels. */
    float step;
};
