// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>

/**
    Turns a machine's embedded response file into the response its convolution uses at the host
    rate: decode, choose channels, trim silence, resample. Everything here allocates and runs at
    prepare time, never on the audio thread.
*/
namespace ImpulseResponseLoader
{
    /** A decoded response and the rate it was recorded at. */
    struct Response
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
    };

    /** Decodes a WAV file held in memory with JUCE's WAV reader, keeping at most two channels.
        Returns an empty response when the bytes are not a readable WAV file. */
    Response decodeWav (const void* data, size_t numBytes);

    /** Keeps the first two channels (stereo) or only the first one. A response without samples
        becomes a single unit impulse. */
    juce::AudioBuffer<float> selectChannels (const juce::AudioBuffer<float>& response, bool stereo);

    /** Removes the leading and trailing samples that stay below -80 dB in every channel. A
        response that never reaches that level becomes one silent sample. */
    juce::AudioBuffer<float> trimSilence (const juce::AudioBuffer<float>& response);

    /** Resamples a response from sourceRate to targetRate with a very high quality linear-phase
        resampler. The duration is kept (the length scales with the rates, rounded) and so is the
        frequency response: the samples are scaled by sourceRate / targetRate, as a response
        sampled more densely sums more samples, and the part of a sharp onset that the resampler
        would place before time zero is folded into the first taps instead of being cut off
        (nothing comes earlier or later than in the original). Equal rates return an unchanged
        copy. */
    juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& response, double sourceRate, double targetRate);

    /** The whole chain: decode, select channels, trim if asked, resample to targetRate.
        Returns an empty buffer when the bytes cannot be decoded. */
    juce::AudioBuffer<float> load (const void* data, size_t numBytes, bool stereo, bool trim, double targetRate);
} // namespace ImpulseResponseLoader
