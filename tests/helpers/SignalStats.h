// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    Counts what a plug-in must never output: non-finite samples, subnormal samples and samples
    beyond a bound. Accumulates over as many buffers as it is given.
*/
struct SignalStats
{
    /** Adds every sample of the first `numChannels` channels of `buffer`. */
    void add (const juce::AudioBuffer<float>& buffer, int numChannels);

    /** Adds every sample of every channel of `buffer`. */
    void add (const juce::AudioBuffer<float>& buffer)
    {
        add (buffer, buffer.getNumChannels());
    }

    /** True when no sample was non-finite or subnormal and none exceeded `bound` in magnitude. */
    bool isClean (float bound) const noexcept
    {
        return nonFinite == 0 && subnormal == 0 && peak <= bound;
    }

    /** A one-line summary for failure messages. */
    juce::String describe() const;

    juce::int64 samples = 0;
    juce::int64 nonFinite = 0;
    juce::int64 subnormal = 0;
    float peak = 0.0f;
};

/** The lag, within -maxLag..maxLag samples, at which channel 0 of `b` lines up best with channel 0
    of `a` (largest cross-correlation): how far one signal lies from the other in time. */
int bestLag (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int maxLag);
