// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "machines/TwoChannelIir.h"

#include <juce_dsp/juce_dsp.h>

/**
    The stereo width stage: splits channels 0 and 1 at a fixed crossover into a low and a high band
    and rebalances mid and side in each band.

    The low band can only be narrowed (down to mono), the high band narrowed or widened (side up to
    twice its level). The crossover is a first-order low-pass at 300 Hz, designed for the host rate
    at prepare so that it sits at 300 Hz at every rate. The high band
    is the input minus the low band, which is exactly the matching first-order high-pass
    (1 - z^-1 over the same denominator) and makes the two bands sum back to the input to within a
    rounding step, so width 0 leaves the signal untouched.
*/
class CrosstalkProcessor
{
public:
    CrosstalkProcessor();

    /** Designs the crossover for the host rate in Hz, allocates the high-band buffer for up to
        maxChannels x maxBlockSize samples and clears the filter states. Not on the audio thread. */
    void prepare (double sampleRate, int maxChannels, int maxBlockSize);

    /** Clears the crossover's filter states. */
    void reset() noexcept;

    /** Processes channels 0 and 1 of the buffer in place. widthPosition is in 0..1: 0 makes both
        bands mono, 0.5 leaves the signal unchanged, 1 doubles the side of the high band.
        The buffer must have at least two channels and at most the prepared block size.
        Audio thread; allocates nothing. */
    void process (juce::AudioBuffer<float>& buffer, float widthPosition) noexcept;

    /** The crossover frequency in Hz. */
    static constexpr float crossoverFrequency = 300.0f;

private:
    static void rebalance (float* left, float* right, int numSamples, float sideGain) noexcept;

    TwoChannelIir<float, 1> lowPass;
    juce::AudioBuffer<float> highBand;
};
