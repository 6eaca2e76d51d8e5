#include "machines/ImpulseResponseLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <soxr.h>

#include <algorithm>
#include <vector>

namespace ImpulseResponseLoader
{
    Response decodeWav (const void* data, size_t numBytes)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (data, numBytes, false), true));

        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0)
            return {};

        Response result;
        result.sampleRate = reader->sampleRate;
        result.samples.setSize (juce::jlimit (1, 2, static_cast<int> (reader->numChannels)), static_cast<int> (reader->lengthInSamples));

        if (! reader->read (result.samples.getArrayOfWritePointers(), result.samples.getNumChannels(), 0, result.samples.getNumSamples()))
            return {};

        return result;
    }

    juce::AudioBuffer<float> selectChannels (const juce::AudioBuffer<float>& response, bool stereo)
    {
        const auto numChannels = juce::jmin (response.getNumChannels(), stereo ? 2 : 1);

        if (numChannels == 0 || response.getNumSamples() == 0)
        {
            juce::AudioBuffer<float> unitImpulse (1, 1);
            unitImpulse.setSample (0, 0, 1.0f);
            return unitImpulse;
        }

        juce::AudioBuffer<float> result (numChannels, response.getNumSamples());

        for (int channel = 0; channel < numChannels; ++channel)
            result.copyFrom (channel, 0, response, channel, 0, response.getNumSamples());

        return result;
    }

    juce::AudioBuffer<float> trimSilence (const juce::AudioBuffer<float>& response)
    {
        const auto threshold = juce::Decibels::decibelsToGain (-80.0f);
        const auto numChannels = response.getNumChannels();
        const auto numSamples = response.getNumSamples();
        const auto isAudible = [threshold] (float sample)
        { return std::abs (sample) >= threshold; };

        // The silence shared by all channels: the fewest quiet samples at either end.
        auto leading = numSamples, trailing = numSamples;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* begin = response.getReadPointer (channel);
            const auto* end = begin + numSamples;
            leading = juce::jmin (leading, static_cast<int> (std::find_if (begin, end, isAudible) - begin));
            trailing = juce::jmin (trailing, static_cast<int> (std::find_if (std::make_reverse_iterator (end), std::make_reverse_iterator (begin), isAudible) - std::make_reverse_iterator (end)));
        }

        if (leading == numSamples)
        {
            juce::AudioBuffer<float> silent (juce::jmax (1, numChannels), 1);
            silent.clear();
            return silent;
        }

        juce::AudioBuffer<float> result (numChannels, juce::jmax (1, numSamples - leading - trailing));

        for (int channel = 0; channel < numChannels; ++channel)
            result.copyFrom (channel, 0, response, channel, leading, result.getNumSamples());

        return result;
    }

    juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& response, double sourceRate, double targetRate)
    {
        if (sourceRate == targetRate || sourceRate <= 0.0 || targetRate <= 0.0)
            return response;

        const auto numChannels = response.getNumChannels();
        const auto numFrames = juce::roundToInt (juce::jmax (1.0, response.getNumSamples() * targetRate / sourceRate));
        juce::AudioBuffer<float> result (numChannels, numFrames);
        result.clear();

        // Linear phase keeps every frequency's delay the same, as the response had it.
        const auto io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
        const auto quality = soxr_quality_spec (SOXR_VHQ, SOXR_LINEAR_PHASE);
        std::vector<float*> outputs;

        for (int channel = 0; channel < numChannels; ++channel)
            outputs.push_back (result.getWritePointer (channel));

        size_t framesWritten = 0;
        const auto error = soxr_oneshot (sourceRate,
            targetRate,
            static_cast<unsigned> (numChannels),
            response.getArrayOfReadPointers(),
            static_cast<size_t> (response.getNumSamples()),
            nullptr,
            outputs.data(),
            static_cast<size_t> (numFrames),
            &framesWritten,
            &io,
            &quality,
            nullptr);

        if (error != nullptr)
        {
            jassertfalse;
            result.clear();
            return result;
        }

        result.applyGain (static_cast<float> (sourceRate / targetRate));
        return result;
    }

    juce::AudioBuffer<float> load (const void* data, size_t numBytes, bool stereo, bool trim, double targetRate)
    {
        const auto decoded = decodeWav (data, numBytes);

        if (decoded.samples.getNumSamples() == 0)
            return {};

        auto selected = selectChannels (decoded.samples, stereo);

        if (trim)
            selected = trimSilence (selected);

        return resample (selected, decoded.sampleRate, targetRate);
    }
} // namespace ImpulseResponseLoader
