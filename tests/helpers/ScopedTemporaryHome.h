// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

/**
    Points HOME at a fresh empty folder for as long as it lives, then puts the old HOME back and
    deletes the folder. Everything that follows HOME (the documents folder, and with it the preset
    folder) is then the test's own.
*/
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome()
        : previousHome (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
        , folder (makeUniqueFolder ("vantrel3-home"))
    {
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    /** A new, empty folder in the temporary directory, created atomically under a unique name:
        test processes run in parallel, and two that looked for a free name at the same moment
        would otherwise share one home and delete it under each other. */
    static juce::File makeUniqueFolder (const char* prefix)
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (juce::String (prefix) + "-XXXXXX").getFullPathName().toStdString();

        // Without a home of its own a test could reach the real user's files: stop instead.
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();

        return juce::File (pattern);
    }

    ~ScopedTemporaryHome()
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    /** The temporary home folder. */
    const juce::File& getFolder() const
    {
        return folder;
    }

    /** The documents folder JUCE finds under this home (not created here). */
    juce::File getDocumentsFolder() const
    {
        return folder.getChildFile ("Documents");
    }

private:
    const juce::String previousHome;
    const juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScopedTemporaryHome)
};
