// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/**
    The gain of an on/off switch that fades over a short fixed time instead of cutting.

    The gain follows a raised-cosine curve between 0 (off) and 1 (on), which has no corner at
    either end, so a fade adds nothing above the audio band. It moves in whole samples, so a fade
    takes the same time at every block size and however the host cuts the audio. Switching on can
    begin with a short warm-up at gain 0, in which the switched part already runs: a part that
    starts from empty buffers then settles before it is heard. Once a fade is over the switch is
    settled, and the caller can take the exact on or off path.
*/
class SwitchFade
{
public:
    /** Length of a fade in seconds. */
    static constexpr double fadeSeconds = 0.01;

    /** Sets the fade and warm-up lengths for a host rate in Hz and settles the switch in the
        given position. Not on the audio thread. */
    void prepare (double sampleRate, bool on, double warmUpSeconds = 0.0) noexcept
    {
        length = juce::jmax (1, juce::roundToInt (fadeSeconds * sampleRate));
        warmUp = juce::jmax (0, juce::roundToInt (warmUpSeconds * sampleRate));
        target = on;
        position = on ? length : 0;
    }

    /** Sets where the switch is heading; a change starts a fade from the gain reached so far. */
    void setTarget (bool on) noexcept
    {
        if (on && ! target && position <= 0)
            position = -warmUp;

        target = on;
    }

    /** True when the switch has settled off: the switched part can be skipped. */
    bool isOff() const noexcept { return ! target && position <= 0; }

    /** True when the switch has settled on: the switched part runs alone. */
    bool isOn() const noexcept { return target && position == length; }

    /** Mixes the first numSamples of `on` (the signal with the part switched in) with `off` (the
        signal without it) into `on`, following the fade, and moves the fade on by numSamples.
        Audio thread. */
    void mix (juce::AudioBuffer<float>& on, const juce::AudioBuffer<float>& off, int numChannels, int numSamples) noexcept
    {
        const auto step = target ? 1 : -1;
        const auto lowest = target ? -warmUp : 0;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* wet = on.getWritePointer (ch);
            const auto* dry = off.getReadPointer (ch);
            auto p = position;

            for (int i = 0; i < numSamples; ++i)
            {
                p = juce::jlimit (lowest, length, p + step);
                wet[i] = dry[i] + (wet[i] - dry[i]) * gainAt (p);
            }
        }

        position = juce::jlimit (lowest, length, position + step * numSamples);
    }

private:
    float gainAt (int p) const noexcept
    {
        if (p <= 0)
            return 0.0f;

        if (p >= length)
            return 1.0f;

        const auto phase = juce::MathConstants<float>::pi * static_cast<float> (p) / static_cast<float> (length);
        return 0.5f - 0.5f * std::cos (phase);
    }

    int length = 1;
    int warmUp = 0;
    int position = 1;
    bool target = true;
};
