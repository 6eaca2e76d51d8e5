// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace DemoSignal
{
    /** A short stereo phrase for listening and for reference renders: minor chords, a bass line
        and noise hits on the beat. Seeded: the same rate and length always give the same
        samples. */
    juce::AudioBuffer<float> make (double sampleRate, double seconds);
} // namespace DemoSignal
