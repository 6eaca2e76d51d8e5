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

    A change of width glides to its new balance over 20 ms (the gain stages' ramp time), on a
    cubic path with no corner at either end that also carries on smoothly from a glide still
    running, so that moving the control neither clicks nor zips; a settled width runs the plain
    per-block balance. The first block after prepare or reset
    takes its width at once.
*/
class CrosstalkProcessor
{
public:
    CrosstalkProcessor();

    /** Designs the crossover for the host rate in Hz, allocates the high-band buffer for up to
        maxChannels x maxBlockSize samples, sets the ramp length and clears the filter states.
        Not on the audio thread. */
    void prepare (double sampleRate, int maxChannels, int maxBlockSize);

    /** Clears the crossover's filter states; the next block takes its width without a ramp. */
    void reset() noexcept;

    /** Processes channels 0 and 1 of the buffer in place. widthPosition is in 0..1: 0 makes both
        bands mono, 0.5 leaves the signal unchanged, 1 doubles the side of the high band. A
        position that differs from the last one starts a ramp from wherever the current one has
        got to.
        The buffer must have at least two channels and at most the prepared block size.
        Audio thread; allocates nothing. */
    void process (juce::AudioBuffer<float>& buffer, float widthPosition) noexcept;

    /** The crossover frequency in Hz. */
    static constexpr float crossoverFrequency = 300.0f;

    /** Length of a width glide in seconds. */
    static constexpr double rampSeconds = 0.02;

private:
    /** The side gains of the two bands. */
    struct Gains
    {
        float low = 1.0f, high = 1.0f;
    };

    static Gains gainsFor (float widthPosition) noexcept;
    static void rebalance (float* left, float* right, int numSamples, float sideGain) noexcept;

    /** Rebalances both bands over the first numSamples samples while a glide runs. */
    void rebalanceGliding (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** The side gains after `done` of a glide's samples, or with slope set their rate of change
        per glide length. */
    Gains gainsAt (int done, bool slope) const noexcept;

    TwoChannelIir<float, 1> lowPass;
    juce::AudioBuffer<float> highBand;

    Gains start, startSlope { 0.0f, 0.0f }, target;
    float setting = 0.5f;
    int rampLength = 1;
    int remaining = 0;
    bool hasSetting = false;
};
