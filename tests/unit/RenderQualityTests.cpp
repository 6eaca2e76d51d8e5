// SPDX-License-Identifier: GPL-3.0-or-later
// The two oversampling factors, one while playing and one when the host renders offline: the
// host's offline flag picks between them block by block, the latency and the sound's position in
// time never move, and the choice lives in the host's state but never in a preset file.
#include "helpers/ProcessorHelpers.h"
#include "helpers/ScopedTemporaryHome.h"
#include "helpers/SignalStats.h"
#include "machines/TwoChannelOversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace testhelpers;

namespace
{
    using Quality = RuvidedorAudioProcessor::Quality;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    /** Every pair of factors the machine section offers. */
    std::vector<Quality> everyQuality()
    {
        std::vector<Quality> pairs;

        for (const auto playing : { 2, 4 })
            for (const auto offline : { 2, 4, 8, 16 })
                pairs.push_back ({ playing, offline });

        return pairs;
    }

    std::string nameOf (const Quality& quality)
    {
        return "playing " + std::to_string (quality.playing) + "x, offline " + std::to_string (quality.offline) + "x";
    }

    juce::MemoryBlock hostState (RuvidedorAudioProcessor& processor)
    {
        juce::MemoryBlock bytes;
        processor.getStateInformation (bytes);
        return bytes;
    }

    /** An impulse at a quiet level (the machines are close to linear there) a little way in. */
    juce::AudioBuffer<float> impulse (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        buffer.setSample (0, 100, 0.05f);
        buffer.setSample (1, 100, 0.05f);
        return buffer;
    }

    /** The first sample of channel 0 above -80 dBFS. */
    int firstAudibleSample (const juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::abs (buffer.getSample (0, i)) > 1.0e-4f)
                return i;

        return buffer.getNumSamples();
    }

    /** How many samples later than `input` a tone of the given frequency comes out in `output`,
        from their phases over the second half (after the start has settled). */
    double phaseDelay (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, double frequency)
    {
        const auto phaseOf = [&] (const juce::AudioBuffer<float>& b)
        {
            std::complex<double> sum;

            for (int i = b.getNumSamples() / 2; i < b.getNumSamples(); ++i)
                sum += static_cast<double> (b.getSample (0, i)) * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * i / rate);

            return std::arg (sum);
        };

        auto lag = phaseOf (input) - phaseOf (output);

        while (lag < 0.0)
            lag += juce::MathConstants<double>::twoPi;

        return lag / (juce::MathConstants<double>::twoPi * frequency / rate);
    }

    /** The largest second difference of channel 0 between two sample positions: a click stands
        out of a steady tone's curvature by orders of magnitude. */
    float largestCurvature (const juce::AudioBuffer<float>& buffer, int start, int end)
    {
        auto largest = 0.0f;

        for (int i = juce::jmax (start, 1); i < juce::jmin (end, buffer.getNumSamples() - 1); ++i)
        {
            const auto* x = buffer.getReadPointer (0);
            largest = juce::jmax (largest, std::abs (x[i - 1] - 2.0f * x[i] + x[i + 1]));
        }

        return largest;
    }
} // namespace

//==============================================================================
TEST (RenderQuality, TheOfflineFlagChoosesTheFactorBlockByBlock)
{
    for (const auto& quality : everyQuality())
    {
        SCOPED_TRACE (nameOf (quality));
        RuvidedorAudioProcessor processor;
        processor.setQuality (quality);
        prepare (processor, rate, blockSize);

        const auto latency = processor.getLatencySamples();
        EXPECT_EQ (latency, RuvidedorAudioProcessor::latencyForQuality (quality));

        auto signal = makeSine (2, blockSize, 1000.0, rate, 0.5f);
        juce::MidiBuffer midi;

        // Hosts flip the flag without a new prepare; the next block starts the other factor,
        // which takes over through a short cross-fade (a flip back meanwhile waits for its end).
        for (const auto offline : { false, true, false, true })
        {
            processor.setNonRealtime (offline);
            processor.processBlock (signal, midi);
            EXPECT_EQ (processor.getActiveOversamplingFactor(), offline ? quality.offline : quality.playing) << "offline " << offline;
            EXPECT_EQ (processor.getLatencySamples(), latency);

            for (int block = 0; block < 8; ++block)
                processor.processBlock (signal, midi);
        }
    }
}

TEST (RenderQuality, AnImpulseComesOutAtTheSameSampleInBothModes)
{
    for (const auto& quality : everyQuality())
    {
        SCOPED_TRACE (nameOf (quality));
        juce::AudioBuffer<float> outputs[2];

        for (const auto offline : { false, true })
        {
            RuvidedorAudioProcessor processor;
            processor.setQuality (quality);
            processor.setNonRealtime (offline);
            prepare (processor, rate, blockSize);
            EXPECT_EQ (processor.getActiveOversamplingFactor(), offline ? quality.offline : quality.playing);

            auto& output = outputs[offline ? 1 : 0];
            output = impulse (4096);
            processInBlocks (processor, output, blockSize);
        }

        // The machine's own response follows the impulse: the two modes differ only in how
        // little they alias, never in where the response lies.
        EXPECT_EQ (bestLag (outputs[0], outputs[1], 8), 0);
        EXPECT_GE (firstAudibleSample (outputs[0]), 100 + RuvidedorAudioProcessor::latencyForQuality (quality) - 1);
        EXPECT_NEAR (firstAudibleSample (outputs[0]), firstAudibleSample (outputs[1]), 1);
    }
}

TEST (RenderQuality, ATonesDelayIsTheSameInBothModes)
{
    for (const auto& quality : everyQuality())
    {
        SCOPED_TRACE (nameOf (quality));
        double delays[2] {};

        for (const auto offline : { false, true })
        {
            RuvidedorAudioProcessor processor;
            processor.setQuality (quality);
            processor.setNonRealtime (offline);
            prepare (processor, rate, blockSize);

            const auto length = static_cast<int> (rate / 2);
            const auto tone = makeSine (2, length, 1000.0, rate, 0.05f);
            auto output = tone;
            processInBlocks (processor, output, blockSize);
            delays[offline ? 1 : 0] = phaseDelay (tone, output, 1000.0);
        }

        std::cout << "[ quality  ] " << nameOf (quality) << ": 1 kHz delayed by " << delays[0] << " samples playing, " << delays[1] << " offline" << std::endl;
        EXPECT_NEAR (delays[0], delays[1], 0.25);
    }
}

TEST (RenderQuality, TheLatencyIsTheSlowerFactorsDelay)
{
    for (const auto& quality : everyQuality())
    {
        SCOPED_TRACE (nameOf (quality));
        const auto alone = [] (int factor)
        { return juce::roundToInt (TwoChannelOversampler (juce::roundToInt (std::log2 (factor))).getLatencyInSamples()); };

        EXPECT_EQ (RuvidedorAudioProcessor::latencyForQuality (quality), juce::jmax (alone (quality.playing), alone (quality.offline)));
    }

    // More oversampling stages delay more, so a higher offline factor never lowers the latency.
    EXPECT_LT (RuvidedorAudioProcessor::latencyForQuality ({ 2, 2 }), RuvidedorAudioProcessor::latencyForQuality ({ 2, 16 }));
}

TEST (RenderQuality, FlippingTheFlagMidStreamMakesNoClick)
{
    for (const auto& quality : { Quality { 2, 4 }, Quality { 2, 16 }, Quality { 4, 2 } })
    {
        SCOPED_TRACE (nameOf (quality));
        RuvidedorAudioProcessor processor;
        processor.setQuality (quality);
        prepare (processor, rate, blockSize);

        const auto length = static_cast<int> (rate);
        auto tone = makeSine (2, length, 1000.0, rate, 0.5f);
        const auto flipAt = length / 2 - (length / 2) % blockSize;
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += blockSize)
        {
            processor.setNonRealtime (start >= flipAt);
            juce::AudioBuffer<float> block (tone.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, length - start));
            processor.processBlock (block, midi);
        }

        // The steady tone's curvature before the change is the yardstick for the whole change.
        const auto steady = largestCurvature (tone, length / 8, flipAt);
        const auto around = largestCurvature (tone, flipAt, flipAt + static_cast<int> (0.05 * rate));
        std::cout << "[ quality  ] " << nameOf (quality) << ": largest curvature steady " << steady << ", across the change " << around << std::endl;
        EXPECT_GT (steady, 0.0f);
        EXPECT_LT (around, steady * 1.25f);
    }
}

//==============================================================================
TEST (RenderQuality, HostStateCarriesTheSettingsOnlyWhenTheyDifferFromTheDefaults)
{
    RuvidedorAudioProcessor reference;
    juce::MemoryBlock soundOnly;
    reference.getSoundState (soundOnly);

    // At the defaults the host's state is exactly the preset form.
    EXPECT_EQ (hostState (reference), soundOnly);

    for (const auto& quality : everyQuality())
    {
        SCOPED_TRACE (nameOf (quality));
        RuvidedorAudioProcessor saved;
        setParameter (saved, "driveKnob", 1.3f);
        saved.setQuality (quality);
        const auto bytes = hostState (saved);

        if (quality == Quality())
            EXPECT_EQ (bytes.getSize(), soundOnly.getSize());
        else
            EXPECT_GT (bytes.getSize(), soundOnly.getSize());

        // A fresh instance, and one that had other settings, both come back to the saved ones.
        for (const auto& before : { Quality(), Quality { 4, 16 } })
        {
            RuvidedorAudioProcessor restored;
            restored.setQuality (before);
            restored.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
            EXPECT_EQ (restored.getQuality(), quality);
            EXPECT_FLOAT_EQ (rawValue (restored, "driveKnob"), 1.3f);
            EXPECT_EQ (hostState (restored), bytes);
        }
    }
}

TEST (RenderQuality, StatesWithoutUsableSettingsOpenAtTheDefaults)
{
    RuvidedorAudioProcessor source;
    source.setQuality ({ 4, 8 });
    const auto withSettings = hostState (source);
    juce::MemoryBlock soundOnly;
    source.getSoundState (soundOnly);

    const auto withTail = [&] (std::initializer_list<juce::uint8> tail)
    {
        auto bytes = soundOnly;
        const std::vector<juce::uint8> extra (tail);
        bytes.append (extra.data(), extra.size());
        return bytes;
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };

    ASSERT_EQ (withSettings.getSize(), soundOnly.getSize() + 6);
    const auto tag = [&] (size_t i)
    { return static_cast<juce::uint8> (withSettings[soundOnly.getSize() + i]); };

    const Case cases[] = {
        { "an earlier version's state", soundOnly },
        { "factors not offered", withTail ({ tag (0), tag (1), tag (2), tag (3), 8, 3 }) },
        { "an unknown tag", withTail ({ 'X', tag (1), tag (2), tag (3), 4, 8 }) },
        { "a cut-off tail", withTail ({ tag (0), tag (1), tag (2) }) },
        { "a longer tail", withTail ({ tag (0), tag (1), tag (2), tag (3), 4, 8, 0 }) },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.name);
        RuvidedorAudioProcessor restored;
        restored.setQuality ({ 4, 16 });
        restored.setStateInformation (entry.bytes.getData(), static_cast<int> (entry.bytes.getSize()));
        EXPECT_EQ (restored.getQuality(), Quality());
    }

    // Bytes that hold no state at all change nothing, the settings included.
    RuvidedorAudioProcessor untouched;
    untouched.setQuality ({ 4, 16 });
    const char junk[] = "not a state";
    untouched.setStateInformation (junk, static_cast<int> (sizeof (junk)));
    EXPECT_EQ (untouched.getQuality(), (Quality { 4, 16 }));
}

TEST (RenderQuality, InvalidFactorsChangeNothing)
{
    const Quality invalid[] = { { 8, 4 }, { 1, 4 }, { 2, 32 }, { 2, 6 }, { 3, 4 }, { 0, 0 } };

    for (const auto& quality : invalid)
    {
        SCOPED_TRACE (nameOf (quality));
        RuvidedorAudioProcessor processor;
        processor.setQuality (quality);
        EXPECT_EQ (processor.getQuality(), Quality());
    }
}

TEST (RenderQuality, ChangingTheSettingsWhilePreparedReportsTheNewLatency)
{
    RuvidedorAudioProcessor processor;
    prepare (processor, rate, blockSize);
    EXPECT_EQ (processor.getLatencySamples(), RuvidedorAudioProcessor::latencyForQuality (Quality()));

    for (const auto& quality : { Quality { 2, 2 }, Quality { 4, 16 }, Quality { 2, 4 } })
    {
        SCOPED_TRACE (nameOf (quality));
        processor.setQuality (quality);
        EXPECT_EQ (processor.getLatencySamples(), RuvidedorAudioProcessor::latencyForQuality (quality));

        // The rebuilt section runs at once in both modes.
        auto signal = makeSine (2, blockSize, 1000.0, rate, 0.5f);
        juce::MidiBuffer midi;

        for (const auto offline : { true, false })
        {
            processor.setNonRealtime (offline);
            processor.processBlock (signal, midi);
            EXPECT_EQ (processor.getActiveOversamplingFactor(), offline ? quality.offline : quality.playing);
        }
    }
}

//==============================================================================
TEST (RenderQuality, PresetFilesCarryNoSettingsAndLoadingOneKeepsThem)
{
    ScopedTemporaryHome home;
    const auto folder = home.getDocumentsFolder().getChildFile ("quality presets");
    ASSERT_TRUE (folder.createDirectory());

    const auto save = [&] (RuvidedorAudioProcessor& processor, const juce::String& name)
    {
        const auto file = folder.getChildFile (name + ".rcp");
        processor.presetManager->savePresetInternal (nullptr, file);
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    };

    RuvidedorAudioProcessor defaults;
    setParameter (defaults, "driveKnob", 1.3f);
    const auto plain = save (defaults, "Sound");
    ASSERT_GT (plain.getSize(), 0u);

    for (const auto& quality : everyQuality())
    {
        SCOPED_TRACE (nameOf (quality));
        RuvidedorAudioProcessor processor;
        setParameter (processor, "driveKnob", 1.3f);
        processor.setQuality (quality);
        EXPECT_EQ (save (processor, "Sound"), plain);

        // Loading a preset, even one written from a host's state that carries settings, keeps
        // the instance's own.
        RuvidedorAudioProcessor loading;
        loading.setQuality ({ 4, 8 });
        const auto hostFile = folder.getChildFile ("From host.rcp");
        ASSERT_TRUE (hostFile.replaceWithData (hostState (processor).getData(), hostState (processor).getSize()));
        loading.presetManager->presetFiles = { hostFile };
        EXPECT_TRUE (loading.presetManager->loadPresetAt (0));
        EXPECT_EQ (loading.getQuality(), (Quality { 4, 8 }));
        EXPECT_FLOAT_EQ (rawValue (loading, "driveKnob"), 1.3f);
    }
}

TEST (RenderQuality, TheRenderersFactorIsTheOfflineSetting)
{
    for (const auto factor : { 2, 4, 8, 16 })
    {
        SCOPED_TRACE (factor);
        RuvidedorAudioProcessor processor;
        processor.setNonRealtime (true);
        processor.setMachineOversamplingFactor (factor);
        EXPECT_EQ (processor.getQuality(), (Quality { Quality().playing, factor }));

        prepare (processor, rate, blockSize);
        EXPECT_EQ (processor.getActiveOversamplingFactor(), factor);
    }
}
