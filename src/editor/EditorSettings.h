// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The editor's own settings file: the window's size ratio, remembered from one opening of the
    editor to the next, and the last oversampling choice, which new instances start with.
    Everything else the user sets is a parameter in the plug-in's state.

    The file is per user, where Linux programs keep their settings:
    $XDG_CONFIG_HOME/Vantrel3/Vantrel3.settings, or ~/.config/Vantrel3/Vantrel3.settings when that
    variable is unset (or not an absolute path). It is JUCE's XML properties format with the keys
    "sizeRatio", "playingOversampling" and "offlineOversampling". A change is written 3 s after the last one and at the latest when the store is
    destroyed; every open editor has its own store on the same file, and the last write wins.

    A missing, unreadable or unwritable file is not an error: the editor then opens at the default
    size and resizes as usual, and nothing is stored. Message thread only.
*/
class EditorSettings
{
public:
    /** Milliseconds between the last change and the write. */
    static constexpr int saveDelayMilliseconds = 3000;

    /** Opens the settings at the usual place for the current user. */
    EditorSettings();

    /** Opens the settings in `file`. */
    explicit EditorSettings (const juce::File& file);

    /** Writes a pending change. */
    ~EditorSettings();

    /** Where the settings live for the current environment (see the class comment). */
    static juce::File defaultFile();

    /** The stored size ratio as written, or the default (0.5) when none is stored; not checked
        against the size limits (ControlTable::sizeForRatio does that). */
    double getSizeRatio() const;

    /** Stores a new size ratio; written after the save delay. */
    void setSizeRatio (double ratio);

    /** The oversampling factors last chosen in the panel's menu (while playing, when rendering
        offline), which new instances start with; `fallbackPlaying` and `fallbackOffline` when
        none are stored. Not checked: the processor refuses factors it does not offer. */
    int getPlayingOversampling (int fallbackPlaying) const;
    int getOfflineOversampling (int fallbackOffline) const;

    /** Stores the factors chosen; written after the save delay. */
    void setQuality (int playingFactor, int offlineFactor);

    /** The file this store reads and writes. */
    const juce::File& getFile() const
    {
        return properties.getFile();
    }

private:
    juce::PropertiesFile properties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorSettings)
};
