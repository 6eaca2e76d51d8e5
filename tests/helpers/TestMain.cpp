// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry point shared by the test executables.
//
// Every test run gets a fresh, empty HOME so that nothing a test does (preset folders, settings
// files, plug-in caches) can reach the real user's documents or settings. JUCE is initialised once
// for the whole run, which also keeps its leak detector and message manager quiet.
#include "helpers/ScopedTemporaryHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    const auto home = ScopedTemporaryHome::makeUniqueFolder ("vantrel3-test-home");
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");
    unsetenv ("XDG_DATA_HOME"); // the desktop's trash follows it

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
