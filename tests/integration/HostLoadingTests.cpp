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

TEST_P (HostedPluginTest, EitherPowerSwitchOffPassesTheInputBitExact)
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
        settle (processor);

        const auto input = makeNoise (2, 4096, 0.5f, 11);
        auto output = input;
        processInBlocks (processor, output, defaultBlock);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (output.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * 4096), 0)
                << "channel " << ch;

        ASSERT_TRUE (setParameterByName (processor, power, 1.0f));
        settle (processor);
        auto powered = input;
        processInBlocks (processor, powered, defaultBlock);
        EXPECT_NE (std::memcmp (powered.getReadPointer (0), input.getReadPointer (0), sizeof (float) * 4096), 0);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPluginTest, ::testing::Values (HostedFormat::vst3, HostedFormat::lv2), formatTestName);
