// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditorSettings.h"

#include "editor/ControlTable.h"

namespace
{
    constexpr auto sizeRatioKey = "sizeRatio";
    constexpr auto playingKey = "playingOversampling";
    constexpr auto offlineKey = "offlineOversampling";

    juce::PropertiesFile::Options storeOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Vantrel3";
        options.filenameSuffix = "settings";
        options.osxLibrarySubFolder = "Application Support";
        options.ignoreCaseOfKeyNames = false;
        options.doNotSave = false;
        options.millisecondsBeforeSaving = EditorSettings::saveDelayMilliseconds;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return options;
    }
} // namespace

EditorSettings::EditorSettings()
    : EditorSettings (defaultFile())
{
}

EditorSettings::EditorSettings (const juce::File& file)
    : properties (file, storeOptions())
{
}

EditorSettings::~EditorSettings() = default;

juce::File EditorSettings::defaultFile()
{
    // JUCE's own choice on Linux is /var (root only) for settings common to all users and a
    // hidden folder in HOME otherwise; both are unlike what Linux users expect, so the file goes
    // where the XDG base-directory rules put per-user configuration.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto folder = juce::File::isAbsolutePath (configHome) ? juce::File (configHome) : juce::File ("~/.config");

    return folder.getChildFile ("Vantrel3").getChildFile ("Vantrel3.settings");
}

double EditorSettings::getSizeRatio() const
{
    return properties.getDoubleValue (sizeRatioKey, ControlTable::defaultSizeRatio);
}

void EditorSettings::setSizeRatio (double ratio)
{
    properties.setValue (sizeRatioKey, ratio);
}

int EditorSettings::getPlayingOversampling (int fallbackPlaying) const
{
    return properties.getIntValue (playingKey, fallbackPlaying);
}

int EditorSettings::getOfflineOversampling (int fallbackOffline) const
{
    return properties.getIntValue (offlineKey, fallbackOffline);
}

void EditorSettings::setQuality (int playingFactor, int offlineFactor)
{
    properties.setValue (playingKey, playingFactor);
    properties.setValue (offlineKey, offlineFactor);
}
