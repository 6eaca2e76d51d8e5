// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>

/**
    A pure delay of a whole number of samples per channel, for the paths that skip the machine
    section: they are delayed by the machine section's latency, so the reported latency holds
    whatever the switches say and switching jumps neither in time nor in the host's compensation.
*/
class LatencyDelay
{
public:
    /** Allocates room for blocks of up to maxBlockSize samples on up to maxChannels channels and
        clears the history. Not on the audio thread. */
    void prepare (int maxChannels, int delaySamples, int maxBlockSize)
    {
        delay = juce::jmax (0, delaySamples);
        lines.setSize (juce::jmax (1, maxChannels), delay + juce::jmax (1, maxBlockSize));
        reset();
    }

    /** Fills the history with silence. */
    void reset() noexcept { lines.clear(); }

    /** The delay in samples. */
    int getDelay() const noexcept { return delay; }

    /** Writes the first numSamples of every channel of input, delayed, into output (which must
        hold at least as many channels and samples). With no delay the samples are copied exactly.
        Audio thread; allocates nothing. */
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numSamples) noexcept
    {
        const auto numChannels = juce::jmin (input.getNumChannels(), output.getNumChannels(), lines.getNumChannels());
        jassert (numSamples <= lines.getNumSamples() - delay);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* line = lines.getWritePointer (ch);

            // line = [history | input]: its first numSamples are the output, its last `delay`
            // samples the history for the next block.
            std::memcpy (line + delay, input.getReadPointer (ch), bytes (numSamples));
            std::memcpy (output.getWritePointer (ch), line, bytes (numSamples));
            std::memmove (line, line + numSamples, bytes (delay));
        }
    }

    /** Takes the first numSamples of every channel of input into the history without writing
        the delayed samples, for a block whose delayed signal nobody reads: later calls give the
        same samples as if process() had run for it. Audio thread; allocates nothing. */
    void push (const juce::AudioBuffer<float>& input, int numSamples) noexcept
    {
        const auto numChannels = juce::jmin (input.getNumChannels(), lines.getNumChannels());
        jassert (numSamples <= lines.getNumSamples() - delay);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* line = lines.getWritePointer (ch);
            const auto* samples = input.getReadPointer (ch);

            // The history becomes the last `delay` samples of [history | input].
            if (numSamples >= delay)
            {
                std::memcpy (line, samples + numSamples - delay, bytes (delay));
            }
            else
            {
                std::memmove (line, line + numSamples, bytes (delay - numSamples));
                std::memcpy (line + delay - numSamples, samples, bytes (numSamples));
            }
        }
    }

private:
    static size_t bytes (int numSamples) noexcept { return sizeof (float) * static_cast<size_t> (numSamples); }

    juce::AudioBuffer<float> lines;
    int delay = 0;
};
