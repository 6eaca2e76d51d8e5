// SPDX-License-Identifier: GPL-3.0-or-later
// The factory presets, measured: each one must do what its description in the preset table says
// about drive, reduced sample rate and bandwidth, at the session rate its numbers are given for
// and, for the reduced rates, at a higher one, where they scale with the session's rate.
#include "helpers/ProcessorHelpers.h"
#include "presets/FactoryPresetBank.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace testhelpers;

namespace
{
    constexpr double toneHz = 997.0; // its harmonics and images stay clear of one another
    constexpr float toneLevel = 0.25f; // -12 dBFS
    constexpr int blockSize = 512;

    using Settings = std::vector<std::pair<const char*, float>>;

    double toDb (double gain)
    {
        return 20.0 * std::log10 (juce::jmax (gain, 1.0e-12));
    }

    /** Amplitude of one frequency in channel 0 through a Hann window, so that a loud component
        nearby does not leak into a quiet one. */
    double windowedAmplitude (const juce::AudioBuffer<float>& buffer, int start, int numSamples, double frequency, double sampleRate)
    {
        double re = 0.0, im = 0.0, windowSum = 0.0;
        const auto* samples = buffer.getReadPointer (0);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / numSamples);
            const auto phase = juce::MathConstants<double>::twoPi * frequency * (start + i) / sampleRate;
            re += window * samples[start + i] * std::cos (phase);
            im += window * samples[start + i] * std::sin (phase);
            windowSum += window;
        }

        return 2.0 * std::sqrt (re * re + im * im) / windowSum;
    }

    /** A processor holding the preset's state, with changes made on top, prepared at a rate. */
    std::unique_ptr<RuvidedorAudioProcessor> loadPreset (const FactoryPresetBank::Preset& preset, double sampleRate, const Settings& changes = {})
    {
        auto processor = std::make_unique<RuvidedorAudioProcessor>();
        processor->setStateInformation (preset.data, preset.size);

        for (const auto& [id, value] : changes)
            setParameter (*processor, id, value);

        EXPECT_TRUE (prepareWithResponses (*processor, sampleRate, blockSize)) << "impulse responses did not load";
        return processor;
    }

    /** The preset's output for a steady -12 dBFS tone of 997 Hz (the same in both channels): the
        last part, once everything has settled. */
    juce::AudioBuffer<float> toneThrough (const FactoryPresetBank::Preset& preset, double sampleRate, const Settings& changes = {})
    {
        auto processor = loadPreset (preset, sampleRate, changes);
        auto signal = makeSine (2, static_cast<int> (sampleRate), toneHz, sampleRate, toneLevel);
        processInBlocks (*processor, signal, blockSize);
        const auto keep = static_cast<int> (sampleRate / 2);
        juce::AudioBuffer<float> settled (2, keep);

        for (int ch = 0; ch < 2; ++ch)
            settled.copyFrom (ch, 0, signal, ch, signal.getNumSamples() - keep, keep);

        return settled;
    }

    /** Harmonic distortion of the tone: harmonics 2 to 7 (those below the session's Nyquist) over
        the fundamental, in dB. */
    double harmonicDistortionDb (const juce::AudioBuffer<float>& output, double sampleRate)
    {
        const auto n = output.getNumSamples();
        const auto fundamental = windowedAmplitude (output, 0, n, toneHz, sampleRate);
        double harmonics = 0.0;

        for (int k = 2; k <= 7 && k * toneHz < sampleRate / 2; ++k)
            harmonics += juce::square (windowedAmplitude (output, 0, n, k * toneHz, sampleRate));

        return toDb (std::sqrt (harmonics) / fundamental);
    }

    /** The reduced rate the preset's sample-and-hold runs at, in new samples per second: noise
        through the preset, counting the samples that differ from the one before, so that a run
        of held samples counts once and at the full rate every sample counts. The stages that
        would hide the steps are set aside: the ones after the hold that smooth them (filters,
        dry share, width) and the ones before it that make neighbours equal (bit depth, drive). */
    double measuredReducedRate (const FactoryPresetBank::Preset& preset, double sampleRate)
    {
        auto processor = loadPreset (preset,
            sampleRate,
            { { "lpfPower", 0.0f }, { "hpfPower", 0.0f }, { "mixGainKnob", 100.0f }, { "widthKnob", 0.0f }, { "bitrateKnob", 24.0f }, { "driveKnob", 0.0f } });
        const auto second = static_cast<int> (sampleRate);
        auto signal = makeNoise (2, second + second / 4, toneLevel, 5);
        processInBlocks (*processor, signal, blockSize);

        // The width stage's crossover leaves rounding differences between held samples.
        int changes = 0;

        for (int i = signal.getNumSamples() - second; i < signal.getNumSamples(); ++i)
            changes += std::abs (signal.getSample (0, i) - signal.getSample (0, i - 1)) > 1.0e-5f ? 1 : 0;

        return changes;
    }

    /** The preset's response in dB at each of the frequencies, relative to its response at 1 kHz:
        one run of a stepped -12 dBFS tone, each step measured once it has settled. */
    std::vector<double> responseDb (const FactoryPresetBank::Preset& preset, double sampleRate, const std::vector<double>& frequencies)
    {
        auto processor = loadPreset (preset, sampleRate);
        const auto step = static_cast<int> (sampleRate / 8);
        std::vector<double> all { 1000.0 };
        all.insert (all.end(), frequencies.begin(), frequencies.end());

        std::vector<double> levels;
        double phase = 0.0;

        for (const auto f : all)
        {
            auto signal = makeSignal (2, step, [&] (int ch, int)
                {
                    if (ch == 0)
                        phase += juce::MathConstants<double>::twoPi * f / sampleRate;
                    return toneLevel * static_cast<float> (std::sin (phase)); });
            processInBlocks (*processor, signal, blockSize);
            levels.push_back (toDb (windowedAmplitude (signal, step / 2, step / 2, f, sampleRate)));
        }

        std::vector<double> relative;

        for (size_t i = 1; i < levels.size(); ++i)
            relative.push_back (levels[i] - levels[0]);

        return relative;
    }

    struct Range
    {
        double low, high;

        bool contains (double x) const { return x >= low && x <= high; }
    };

    std::ostream& operator<< (std::ostream& out, const Range& r)
    {
        return out << r.low << ".." << r.high;
    }

    /** What a preset's description promises. */
    struct Promise
    {
        const char* name;

        /** The distortion the preset's drive adds to the tone over the same preset without it, in
            dB; nothing where the description says nothing about drive. */
        std::optional<Range> driveDb;

        /** The reduced rate at a 48 kHz session in Hz; 0 for the session's full rate. */
        double reducedRate;

        /** Where the response must be at least 6 dB below its 1 kHz level, and where it must be
            within 6 dB of it: pairs of (frequency, true for "inside the band"). */
        std::vector<std::pair<double, bool>> band;
    };

    // Drive: "a little", "gentle" and "a little soft clipping" add clearly audible but modest
    // harmonics. (Where a preset also cuts the bit depth hard, the truncation's own harmonics
    // swamp this measure, so "with drive" at 8 bits and "heavy drive" at 6 are not measured so.)
    const Range little { 5.0, 20.0 };

    const Promise promises[] = {
        { "Warm Reel", little, 0.0, { { 40.0, true } } },
        { "Open Reel", std::nullopt, 0.0, { { 12000.0, true } } },
        { "Valve Glow", little, 0.0, {} },
        { "Valve Presence", std::nullopt, 0.0, {} },
        { "Sampler Grit", std::nullopt, 0.0, {} },
        { "Sampler Sheen", std::nullopt, 40000.0, {} },
        { "Dusty Sampler", std::nullopt, 22050.0, { { 16000.0, false } } },
        { "Crushed 8-Bit", std::nullopt, 11025.0, {} },
        { "Telephone Band", std::nullopt, 8000.0, { { 100.0, false }, { 300.0, true }, { 3400.0, true }, { 7000.0, false } } },
        { "Wide Tape Bus", little, 0.0, {} },
        { "Mono Lo-Fi", std::nullopt, 16000.0, { { 10000.0, false } } },
        { "Parallel Crunch", std::nullopt, 0.0, {} },
    };

    std::optional<FactoryPresetBank::Preset> findPreset (const juce::String& name)
    {
        for (int i = 0; i < FactoryPresetBank::getNumPresets(); ++i)
            if (name == FactoryPresetBank::getPreset (i).name)
                return FactoryPresetBank::getPreset (i);

        return std::nullopt;
    }

    /** The reduced rate at another session rate: the sample-ratio control keeps its position, so
        the rate keeps its place between the lowest reduced rate and the session rate. */
    double scaledRate (double rateAt48k, double sessionRate)
    {
        constexpr double lowest = 2000.0;
        return lowest + (rateAt48k - lowest) * (sessionRate - lowest) / (48000.0 - lowest);
    }
} // namespace

TEST (FactoryPresetSound, EveryPresetHasAPromise)
{
    ASSERT_EQ (FactoryPresetBank::getNumPresets(), static_cast<int> (std::size (promises)));

    for (const auto& promise : promises)
        EXPECT_TRUE (findPreset (promise.name).has_value()) << promise.name;
}

TEST (FactoryPresetSound, DriveIsWhatTheDescriptionSays)
{
    constexpr double rate = 48000.0;

    for (const auto& promise : promises)
    {
        const auto preset = findPreset (promise.name);

        if (! preset || ! promise.driveDb)
            continue;

        SCOPED_TRACE (promise.name);
        const auto with = harmonicDistortionDb (toneThrough (*preset, rate), rate);
        const auto without = harmonicDistortionDb (toneThrough (*preset, rate, { { "driveKnob", 0.0f } }), rate);
        std::cout << "[ drive    ] " << promise.name << ": " << with << " dB distortion, " << without << " dB without its drive" << std::endl;
        EXPECT_TRUE (promise.driveDb->contains (with - without)) << with - without << " dB, expected " << *promise.driveDb;
    }
}

TEST (FactoryPresetSound, ReducedRatesAreWhatTheDescriptionSaysAndScaleWithTheSession)
{
    for (const auto& promise : promises)
    {
        const auto preset = findPreset (promise.name);
        ASSERT_TRUE (preset.has_value()) << promise.name;

        for (const auto rate : { 48000.0, 96000.0 })
        {
            SCOPED_TRACE (juce::String (promise.name) + " at " + juce::String (rate));
            const auto measured = measuredReducedRate (*preset, rate);
            const auto expected = promise.reducedRate == 0.0 ? rate : scaledRate (promise.reducedRate, rate);
            std::cout << "[ rate     ] " << promise.name << " at " << rate << ": " << measured << " Hz, expected " << expected << std::endl;
            EXPECT_NEAR (measured, expected, 0.01 * expected);
        }
    }
}

TEST (FactoryPresetSound, BandwidthIsWhatTheDescriptionSays)
{
    constexpr double rate = 48000.0;

    for (const auto& promise : promises)
    {
        const auto preset = findPreset (promise.name);

        if (! preset || promise.band.empty())
            continue;

        std::vector<double> frequencies;

        for (const auto& point : promise.band)
            frequencies.push_back (point.first);

        const auto response = responseDb (*preset, rate, frequencies);

        for (size_t i = 0; i < frequencies.size(); ++i)
        {
            SCOPED_TRACE (juce::String (promise.name) + " at " + juce::String (frequencies[i]) + " Hz");
            std::cout << "[ band     ] " << promise.name << " at " << frequencies[i] << " Hz: " << response[i] << " dB" << std::endl;

            if (promise.band[i].second)
                EXPECT_GT (response[i], -6.0);
            else
                EXPECT_LT (response[i], -6.0);
        }
    }
}
