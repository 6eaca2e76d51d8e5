// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "helpers/ScopedTemporaryHome.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace juce
{
    // Defined by juce_events on every platform but not declared in its headers.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testhelpers
{
    /** Pumps the message loop until `done` holds or the time runs out; true if it held. */
    template <typename Condition>
    bool pumpUntil (Condition done, int timeoutMs = 2000)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }

        return true;
    }

    /** Delivers every message already posted (asynchronous notifications, button clicks). */
    inline void pumpPending()
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }
} // namespace testhelpers

/** Sets (or with a null value, unsets) an environment variable for as long as it lives. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* nameToSet, const char* value)
        : name (nameToSet)
        , hadValue (std::getenv (nameToSet) != nullptr)
        , previous (hadValue ? std::getenv (nameToSet) : "")
    {
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    ~ScopedEnvironmentVariable()
    {
        if (hadValue)
            setenv (name, previous.toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    const bool hadValue;
    const juce::String previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironmentVariable)
};

/** A temporary HOME whose configuration folder (XDG_CONFIG_HOME) is HOME/config, so that the
    editor's settings file is the test's own. */
class ScopedEditorHome
{
public:
    ScopedEditorHome()
        : config (home.getFolder().getChildFile ("config").getFullPathName().toRawUTF8())
        , configHome ("XDG_CONFIG_HOME", config.toRawUTF8())
    {
    }

    /** Where the editor keeps its settings under this home. */
    juce::File settingsFile() const
    {
        return juce::File (config).getChildFile ("Vantrel3/Vantrel3.settings");
    }

    /** Writes `value` as the stored size ratio, exactly as given. */
    void storeSizeRatio (const juce::String& value) const
    {
        settingsFile().getParentDirectory().createDirectory();
        settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"sizeRatio\" val=\""
                                        + value + "\"/>\n</PROPERTIES>\n");
    }

    ScopedTemporaryHome home;

private:
    const juce::String config;
    ScopedEnvironmentVariable configHome;
};
