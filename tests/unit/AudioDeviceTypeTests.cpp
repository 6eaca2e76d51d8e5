// SPDX-License-Identifier: GPL-3.0-or-later
// The audio systems the Standalone offers in its settings: its device manager is built with the
// same JUCE settings as this test, so the types listed here are the ones the user can pick.
#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

TEST (AudioDeviceTypes, TheStandaloneOffersJackAndAlsa)
{
    juce::AudioDeviceManager manager;
    juce::StringArray names;

    for (auto* type : manager.getAvailableDeviceTypes())
        names.add (type->getTypeName());

    for (const auto* wanted : { "JACK", "ALSA" })
        EXPECT_TRUE (names.contains (wanted)) << wanted << " missing from: " << names.joinIntoString (", ");
}
