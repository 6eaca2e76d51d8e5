#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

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
        , folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vantrel3-home", "", false))
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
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
