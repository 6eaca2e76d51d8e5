// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "machines/TwoChannelIir.h"

/**
    The machine bank's DC blocker: a second-order Butterworth high-pass at 10 Hz per channel.

    It runs in double precision. A 10 Hz pole pair sits so close to the unit circle that a
    single-precision filter adds round-off noise of some -70 dBFS, which also made the output
    depend on how the host cut the audio into blocks; in double that noise is far below audibility.
*/
class DcBlocker
{
public:
    /** The corner frequency in Hz. */
    static constexpr double cornerFrequency = 10.0;

    /** Designs the filter for the host rate in Hz and clears its state. Not on the audio thread. */
    void prepare (double sampleRate);

    /** Clears the filter state. */
    void reset() noexcept;

    /** Filters up to two channels of the block in place. Audio thread; allocates nothing. */
    void process (juce::dsp::AudioBlock<float>& block) noexcept;

private:
    TwoChannelIir<double, 2> filter;
};
