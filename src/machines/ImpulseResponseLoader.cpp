// SPDX-License-Identifier: GPL-3.0-or-later
#include "machines/ImpulseResponseLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <soxr.h>

#include <algorithm>
#include <complex>
#include <numeric>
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

    namespace
    {
        /** Linear-phase, very high quality resampling of a response preceded by `lead` silent
            samples; returns numFrames output frames, unscaled. */
        juce::AudioBuffer<float> resampleWithLead (const juce::AudioBuffer<float>& response, int lead, double sourceRate, double targetRate, int numFrames)
        {
            const auto numChannels = response.getNumChannels();
            juce::AudioBuffer<float> padded (numChannels, lead + response.getNumSamples());
            padded.clear();

            for (int channel = 0; channel < numChannels; ++channel)
                padded.copyFrom (channel, lead, response, channel, 0, response.getNumSamples());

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
                padded.getArrayOfReadPointers(),
                static_cast<size_t> (padded.getNumSamples()),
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
            }

            return result;
        }

        /** Solves the symmetric positive definite system a x = b in place (Cholesky). */
        std::vector<double> solve (std::vector<double> a, std::vector<double> b, int n)
        {
            for (int j = 0; j < n; ++j)
            {
                auto d = a[static_cast<size_t> (j * n + j)];

                for (int k = 0; k < j; ++k)
                    d -= a[static_cast<size_t> (j * n + k)] * a[static_cast<size_t> (j * n + k)];

                d = std::sqrt (juce::jmax (d, 1.0e-300));
                a[static_cast<size_t> (j * n + j)] = d;

                for (int i = j + 1; i < n; ++i)
                {
                    auto v = a[static_cast<size_t> (i * n + j)];

                    for (int k = 0; k < j; ++k)
                        v -= a[static_cast<size_t> (i * n + k)] * a[static_cast<size_t> (j * n + k)];

                    a[static_cast<size_t> (i * n + j)] = v / d;
                }
            }

            for (int i = 0; i < n; ++i)
            {
                auto v = b[static_cast<size_t> (i)];

                for (int k = 0; k < i; ++k)
                    v -= a[static_cast<size_t> (i * n + k)] * b[static_cast<size_t> (k)];

                b[static_cast<size_t> (i)] = v / a[static_cast<size_t> (i * n + i)];
            }

            for (int i = n - 1; i >= 0; --i)
            {
                auto v = b[static_cast<size_t> (i)];

                for (int k = i + 1; k < n; ++k)
                    v -= a[static_cast<size_t> (k * n + i)] * b[static_cast<size_t> (k)];

                b[static_cast<size_t> (i)] = v / a[static_cast<size_t> (i * n + i)];
            }

            return b;
        }

        /** Adds to the first taps of `main` the causal stand-in for `lead` (the part of the
            resampled response that falls before time zero): the taps whose spectrum comes
            closest, in the least-squares sense over 0..bandEdge Hz, to that of the lost part. */
        void foldLeadIntoOnset (const float* lead, int leadLength, float* main, int mainLength, int numTaps, double rate, double bandEdge)
        {
            constexpr int numFrequencies = 600;
            numTaps = juce::jmin (numTaps, mainLength);
            std::vector<double> a (static_cast<size_t> (numTaps * numTaps), 0.0), b (static_cast<size_t> (numTaps), 0.0);

            for (int f = 1; f <= numFrequencies; ++f)
            {
                const auto omega = juce::MathConstants<double>::twoPi * bandEdge * f / numFrequencies / rate;
                std::complex<double> lost;

                for (int n = 0; n < leadLength; ++n)
                    lost += static_cast<double> (lead[n]) * std::polar (1.0, -omega * (n - leadLength));

                for (int k = 0; k < numTaps; ++k)
                {
                    b[static_cast<size_t> (k)] += (lost * std::polar (1.0, omega * k)).real();

                    for (int l = 0; l < numTaps; ++l)
                        a[static_cast<size_t> (k * numTaps + l)] += std::cos (omega * (k - l));
                }
            }

            // A little regularisation keeps the taps small where the band leaves them free.
            for (int k = 0; k < numTaps; ++k)
                a[static_cast<size_t> (k * numTaps + k)] += 1.0e-3 * numFrequencies;

            const auto taps = solve (std::move (a), std::move (b), numTaps);

            for (int k = 0; k < numTaps; ++k)
                main[k] += static_cast<float> (taps[static_cast<size_t> (k)]);
        }
    } // namespace

    juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& response, double sourceRate, double targetRate)
    {
        if (sourceRate == targetRate || sourceRate <= 0.0 || targetRate <= 0.0)
            return response;

        const auto numChannels = response.getNumChannels();
        const auto numFrames = juce::roundToInt (juce::jmax (1.0, response.getNumSamples() * targetRate / sourceRate));

        // A response that starts at full strength on its first sample has, at another rate, a
        // band-limited onset that begins a little before time zero; cut off, that lost part
        // changes the response's level by up to several dB in the top octave (and some tenths
        // of a dB lower down). The response is resampled behind enough silence to keep that part
        // whole, then the part is folded into the first taps: a short causal correction whose
        // spectrum matches it in the audible band, so nothing comes earlier or later than before.
        const auto source = juce::roundToInt (sourceRate), target = juce::roundToInt (targetRate);
        const auto leadUnit = source / std::gcd (source, target);
        const auto lead = leadUnit * juce::jmax (1, (64 + leadUnit - 1) / leadUnit);
        const auto integralRates = static_cast<double> (source) == sourceRate && static_cast<double> (target) == targetRate;

        juce::AudioBuffer<float> result;

        if (! integralRates || lead > 4096)
        {
            result = resampleWithLead (response, 0, sourceRate, targetRate, numFrames);
        }
        else
        {
            const auto leadFrames = static_cast<int> (static_cast<juce::int64> (lead) * target / source);
            const auto whole = resampleWithLead (response, lead, sourceRate, targetRate, leadFrames + numFrames);
            result.setSize (numChannels, numFrames);
            const auto bandEdge = 0.45 * juce::jmin (sourceRate, targetRate);
            const auto numTaps = juce::jlimit (8, 64, juce::roundToInt (8.0 * targetRate / sourceRate));

            for (int channel = 0; channel < numChannels; ++channel)
            {
                result.copyFrom (channel, 0, whole, channel, leadFrames, numFrames);
                foldLeadIntoOnset (whole.getReadPointer (channel), leadFrames, result.getWritePointer (channel), numFrames, numTaps, targetRate, bandEdge);
            }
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
