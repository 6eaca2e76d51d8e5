// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleReducer.h"

// Only records the host rate; the target rate, counters and held sample are left alone.
void SampleReducer::setSampleRate (double rate) noexcept
{
    sampleRate = rate;
    // Cached so each sample multiplies instead of divides.
    inverseSampleRate = 1.0 / rate;
}

void SampleReducer::setTargetRate (double rate) noexcept
{
    // An equal rate returns early, so the running cycle and held sample survive when the same rate
    // arrives again.
    if (rate == targetRate)
        return;

    targetRate = rate;
    counter = 0;
    lastIndex = 0;
    heldValue = 0.0f;
    cycleStart = true;
}
