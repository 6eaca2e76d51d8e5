// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processor/PluginProcessor.h"

#include <functional>
#include <vector>

namespace testhelpers
{
    /** Sets a parameter of the processor in its own units, as the host or the editor would. */
    inline void setParameter (RuvidedorAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.parameters->getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** The raw value the signal chain reads. */
    inline float rawValue (RuvidedorAudioProcessor& processor, const juce::String& id)
    {
        return processor.parameters->getRawParameterValue (id)->load();
    }

    /** Sets the bus layout (mono or stereo in and out) and prepares the processor. */
    inline void prepare (RuvidedorAudioProcessor& processor, double sampleRate, int blockSize, int numChannels = 2)
    {
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        processor.setBusesLayout ({ { set }, { set } });
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** Processes the whole buffer in place in blocks of blockSize samples. */
    inline void processInBlocks (RuvidedorAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(),
                buffer.getNumChannels(),
                start,
                juce::jmin (blockSize, buffer.getNumSamples() - start));
            processor.processBlock (block, midi);
        }
    }

    /** A buffer filled from a function of (channel, sample index). */
    inline juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, const std::function<float (int, int)>& valueAt)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, valueAt (ch, i));

        return buffer;
    }

    /** Uniform noise in -amplitude..amplitude, the same for the same seed. */
    inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude, juce::int64 seed = 1)
    {
        juce::Random random (seed);
        return makeSignal (numChannels, numSamples, [&] (int, int)
            { return (random.nextFloat() * 2.0f - 1.0f) * amplitude; });
    }

    /** Uniform noise whose amplitude steps through `levels` in turn, sectionLength samples each.
        A loud section followed by silence or a whisper takes a filter's states down through the
        range where JUCE's filters snap them to zero. */
    inline juce::AudioBuffer<float> makeSectionedNoise (int numChannels, int numSamples, int sectionLength, const std::vector<float>& levels, juce::int64 seed)
    {
        juce::Random random (seed);
        return makeSignal (numChannels, numSamples, [&] (int, int i)
            { return levels[static_cast<size_t> (i / sectionLength) % levels.size()] * (random.nextFloat() * 2.0f - 1.0f); });
    }

    /** A sine of the given frequency and amplitude on every channel. */
    inline juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double frequency, double sampleRate, float amplitude)
    {
        return makeSignal (numChannels, numSamples, [=] (int, int i)
            { return amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)); });
    }

    /** The signal delayed by a number of samples (silence before it), same length. */
    inline juce::AudioBuffer<float> delayedBy (const juce::AudioBuffer<float>& signal, int delay)
    {
        juce::AudioBuffer<float> out (signal.getNumChannels(), signal.getNumSamples());
        out.clear();

        for (int ch = 0; ch < signal.getNumChannels(); ++ch)
            if (delay < signal.getNumSamples())
                out.copyFrom (ch, delay, signal, ch, 0, signal.getNumSamples() - delay);

        return out;
    }

    /** True when the samples from startSample on are exactly the same in both buffers. */
    inline bool bitIdenticalFrom (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int startSample)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch, startSample), b.getReadPointer (ch, startSample), sizeof (float) * static_cast<size_t> (a.getNumSamples() - startSample)) != 0)
                return false;

        return true;
    }

    /** Prepares the processor and waits (up to ten seconds) until every machine uses its own
        impulse response; a prepare takes up what the background loader has finished. */
    inline bool prepareWithResponses (RuvidedorAudioProcessor& processor, double sampleRate, int blockSize, int numChannels = 2)
    {
        prepare (processor, sampleRate, blockSize, numChannels);

        for (int attempt = 0; attempt < 1000 && ! processor.areMachineResponsesLoaded(); ++attempt)
        {
            juce::Thread::sleep (10);
            prepare (processor, sampleRate, blockSize, numChannels);
        }

        return processor.areMachineResponsesLoaded();
    }

    /** The largest absolute sample difference between two buffers of equal shape. */
    inline float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int startSample = 0)
    {
        float result = 0.0f;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = startSample; i < a.getNumSamples(); ++i)
                result = juce::jmax (result, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

        return result;
    }

    /** True when both buffers hold exactly the same samples. */
    inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
                return false;

        return true;
    }

    /** Amplitude of the component at a frequency (single-bin DFT over the given range). */
    inline double amplitudeAt (const float* samples, int start, int numSamples, double frequency, double sampleRate)
    {
        double re = 0.0, im = 0.0;

        for (int i = start; i < start + numSamples; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
            re += samples[i] * std::cos (phase);
            im += samples[i] * std::sin (phase);
        }

        return 2.0 * std::sqrt (re * re + im * im) / numSamples;
    }
} // namespace testhelpers
