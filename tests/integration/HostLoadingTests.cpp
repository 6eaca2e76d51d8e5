// SPDX-License-Identifier: GPL-3.0-or-later
// The built VST3 and LV2 bundles seen through JUCE's hosting classes, the way a DAW sees them:
// the parameter list, a state round trip, audio processing and the power switches.
#include "helpers/SignalStats.h"
#include "integration/HostedPluginTest.h"

namespace
{
    const char* const expectedNames[] = { "Sample Ratio Knob",
        "Bit Rate Knob",
        "Shift Knob",
        "Drive Knob",
        "Width Knob",
        "Low Pass Knob",
        "Low Pass Res Knob",
        "High Pass Knob",
        "High Pass Res Knob",
        "Mix Knob",
        "Input Gain Knob",
        "Output Gain Knob",
        "Lpf Power",
        "Hpf Power",
        "Main Power",
        "Machine Power",
        "Disk Power",
        "Type A",
        "Type B",
        "Type C",
        "Type D",
        "Type E",
        "Type F" };
} // namespace

TEST_P (HostedPluginTest, ListsTheParametersByNamePlusTheHostBypass)
{
    juce::StringArray names;

    for (auto* parameter : pluginParameters (instance()))
        names.add (parameter->getName (1024));

    juce::StringArray expected (expectedNames, static_cast<int> (std::size (expectedNames)));

    // VST3 keeps the plug-in's order; JUCE's LV2 host lists the parameters sorted by their IDs.
    if (GetParam() == HostedFormat::lv2)
    {
        names.sort (false);
        expected.sort (false);
    }

    EXPECT_EQ (names.joinIntoString (" | "), expected.joinIntoString (" | "));
    EXPECT_NE (instance().getBypassParameter(), nullptr);
    EXPECT_EQ (instance().getParameters().size(), static_cast<int> (std::size (expectedNames)) + 1);
}

TEST_P (HostedPluginTest, StateRoundTripsIntoAFreshInstance)
{
    // A setting far from the defaults in every kind of parameter: continuous, switch, machine key.
    const std::pair<const char*, float> changes[] = {
        { "Sample Ratio Knob", 0.25f },
        { "Bit Rate Knob", 0.4f },
        { "Drive Knob", 0.7f },
        { "Low Pass Knob", 0.3f },
        { "Mix Knob", 0.5f },
        { "Lpf Power", 1.0f },
        { "Type A", 0.0f },
        { "Type D", 1.0f },
    };

    instance().prepareToPlay (defaultRate, defaultBlock);

    for (const auto& [name, value] : changes)
        ASSERT_TRUE (setParameterByName (instance(), name, value)) << name;

    settle (instance());
    const auto saved = stateOf (instance());

    auto fresh = loadAnother();
    ASSERT_NE (fresh.instance, nullptr) << fresh.error;
    fresh.instance->prepareToPlay (defaultRate, defaultBlock);
    fresh.instance->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    settle (*fresh.instance);

    for (const auto& [name, value] : changes)
    {
        auto* parameter = findParameter (*fresh.instance, name);
        ASSERT_NE (parameter, nullptr) << name;
        EXPECT_EQ (parameter->getCurrentValueAsText(), findParameter (instance(), name)->getCurrentValueAsText()) << name;
    }

    EXPECT_EQ (stateOf (*fresh.instance).toBase64Encoding(), saved.toBase64Encoding());
}

TEST_P (HostedPluginTest, ProcessesAudioFadingInFromSilence)
{
    instance().prepareToPlay (defaultRate, defaultBlock);
    const auto input = makeNoise (2, 24000, 0.5f, 7);
    auto output = input;
    processInBlocks (instance(), output, defaultBlock);

    SignalStats stats;
    stats.add (output);
    EXPECT_TRUE (stats.isClean (4.0f)) << stats.describe();

    // The gain stages start at zero after construction: the plug-in itself, not a pass-through,
    // produced this block.
    EXPECT_LT (std::abs (output.getSample (0, 0)), 1.0e-3f);

    // Once the fade is over the signal comes through at a comparable level.
    const auto tailStart = 4800;
    const auto tailLength = output.getNumSamples() - tailStart;
    const auto inputRms = input.getRMSLevel (0, tailStart, tailLength);
    const auto outputRms = output.getRMSLevel (0, tailStart, tailLength);
    EXPECT_GT (outputRms, inputRms * 0.25f);
    EXPECT_LT (outputRms, inputRms * 4.0f);
}

TEST_P (HostedPluginTest, ReportsTheMachineSectionLatencyWhateverTheSwitches)
{
    // The machine section's oversampling delays the signal (the slower of its playing and
    // offline factors' delays); every path around it is delayed alike, so the host sees one
    // latency for every switch setting.
    int latency = -1;

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto* machine : { "On", "Off" })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, machine section " + machine);
            ASSERT_TRUE (setParameterByName (instance(), "Machine Power", juce::String (machine) == "On" ? 1.0f : 0.0f));
            settle (instance());
            instance().prepareToPlay (rate, defaultBlock);
            settle (instance()); // an LV2 host reads the latency port after a processed block
            EXPECT_GE (instance().getLatencySamples(), 4);

            if (latency < 0)
                latency = instance().getLatencySamples();

            EXPECT_EQ (instance().getLatencySamples(), latency);
            instance().releaseResources();
        }
    }
}

TEST_P (HostedPluginTest, EitherPowerSwitchOffPassesTheInputBitExactDelayedByTheLatency)
{
    for (const auto* power : { "Main Power", "Disk Power" })
    {
        SCOPED_TRACE (power);
        auto loaded = loadAnother();
        ASSERT_NE (loaded.instance, nullptr) << loaded.error;
        auto& processor = *loaded.instance;
        processor.prepareToPlay (defaultRate, defaultBlock);

        // Settings that change the sound a lot, so that a pass-through cannot happen by accident.
        ASSERT_TRUE (setParameterByName (processor, "Bit Rate Knob", 0.0f));
        ASSERT_TRUE (setParameterByName (processor, "Drive Knob", 1.0f));
        ASSERT_TRUE (setParameterByName (processor, "Input Gain Knob", 0.9f));
        ASSERT_TRUE (setParameterByName (processor, power, 0.0f));

        // Long enough for the switch's fade to end.
        for (int i = 0; i < 10; ++i)
            settle (processor);

        const auto latency = processor.getLatencySamples();
        ASSERT_GT (latency, 0);

        const auto input = makeNoise (2, 4096, 0.5f, 11);
        auto output = input;
        processInBlocks (processor, output, defaultBlock);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (output.getReadPointer (ch, latency), input.getReadPointer (ch), sizeof (float) * static_cast<size_t> (4096 - latency)), 0)
                << "channel " << ch;

        ASSERT_TRUE (setParameterByName (processor, power, 1.0f));
        settle (processor);
        auto powered = input;
        processInBlocks (processor, powered, defaultBlock);
        EXPECT_NE (std::memcmp (powered.getReadPointer (0, latency), input.getReadPointer (0), sizeof (float) * static_cast<size_t> (4096 - latency)), 0);
    }
}

TEST_P (HostedPluginTest, NamesItsOneProgram)
{
    // JUCE's VST3 wrapper offers a program list only to plug-ins with more than one program.
    if (GetParam() == HostedFormat::vst3)
        GTEST_SKIP() << "a single program is not exported through VST3";

    EXPECT_EQ (instance().getNumPrograms(), 1);
    EXPECT_EQ (instance().getProgramName (0), "Default");
}

TEST (LV2Metadata, TheBundleNamesTheMakerAndThePreset)
{
    // What lv2info and jalv show: the maker's e-mail must be an absolute mailto: address (an empty
    // link resolves to the bundle's own file), and the one preset needs a label.
    const auto bundle = bundleUnderTest (HostedFormat::lv2);
    const auto plugin = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    ASSERT_TRUE (plugin.isNotEmpty());
    ASSERT_TRUE (manifest.isNotEmpty());

    EXPECT_TRUE (plugin.contains ("foaf:mbox <mailto:plugins@corvane.dev>")) << plugin;
    EXPECT_TRUE (plugin.contains ("foaf:homepage <https://plugins.corvane.dev>"));
    // Hosts sort the plug-in by its class and show its licence.
    EXPECT_TRUE (plugin.contains ("a lv2:Plugin , lv2:DistortionPlugin ;"));
    EXPECT_TRUE (plugin.contains ("doap:license <http://spdx.org/licenses/GPL-3.0-or-later>"));
    EXPECT_TRUE (manifest.contains ("a pset:Preset"));
    EXPECT_TRUE (manifest.contains ("rdfs:label \"Default\"")) << manifest;
    EXPECT_FALSE (manifest.contains ("rdfs:label \"\""));
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPluginTest, ::testing::Values (HostedFormat::vst3, HostedFormat::lv2), formatTestName);
