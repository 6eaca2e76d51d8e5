// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/**
    Mixes a block of an outgoing signal into an incoming one along a raised-cosine curve of
    fadeLength samples, from fadePosition on: at positions of 0 or less (the incoming signal still
    warming up, unheard) the block is the outgoing signal, then the incoming one rises while the
    other falls. Samples past the end of the fade stay the incoming signal. The first numChannels
    channels of both buffers, which hold at least numSamples samples. Audio thread.
*/
inline void mixRaisedCosineFade (juce::AudioBuffer<float>& incoming,
    const juce::AudioBuffer<float>& outgoing,
    int numChannels,
    int numSamples,
    int fadePosition,
    int fadeLength) noexcept
{
    const auto fadeSamples = juce::jmin (numSamples, fadeLength - fadePosition);
    const auto phaseStep = juce::MathConstants<float>::pi / static_cast<float> (fadeLength);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* in = incoming.getWritePointer (ch);
        const auto* out = outgoing.getReadPointer (ch);

        for (int i = 0; i < fadeSamples; ++i)
        {
            const auto position = fadePosition + i;

            if (position <= 0)
            {
                in[i] = out[i];
            }
            else
            {
                const auto rising = 0.5f - 0.5f * std::cos (phaseStep * static_cast<float> (position));
                in[i] = in[i] * rising + out[i] * (1.0f - rising);
            }
        }
    }
}
