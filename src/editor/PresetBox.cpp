// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PresetBox.h"

#include <algorithm>
#include <utility>

namespace
{
    /** The folder's real path (links resolved), or an empty path if it cannot be resolved. */
    std::filesystem::path realPathOf (const juce::File& folder)
    {
        std::error_code error;
        auto path = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
        return error ? std::filesystem::path() : path;
    }
} // namespace

PresetBox::PresetBox (ProcessorPresetManager& manager)
    : presetManager (manager)
    , presetFolder (manager.presetFolder)
    , presetExtension (manager.presetExtension)
{
    setTextWhenNothingSelected ("No Preset Selected");
    setTextWhenNoChoicesAvailable ("No Presets In Directory");
    onChange = [this]
    { loadSelectedPreset(); };

    presetModifiedValue.addListener (&valueWatcher);
    currentPresetValue.addListener (&valueWatcher);
    updateValueRefs();
    presetManager.valueTreeState.state.addListener (this);
    refreshMenu();
}

PresetBox::~PresetBox()
{
    presetManager.valueTreeState.state.removeListener (this);
    currentPresetValue.removeListener (&valueWatcher);
    presetModifiedValue.removeListener (&valueWatcher);
}

//==============================================================================
void PresetBox::refreshMenu()
{
    presetManager.presetFiles.clear();

    // A refresh is no choice of the user's: nothing is loaded because of it.
    clear (juce::dontSendNotification);
    populateMenu (*getRootMenu(), presetFolder);
    nextItemId = 1;
    showCurrentPreset();
}

void PresetBox::populateMenu (juce::PopupMenu& menu, const juce::File& folder)
{
    std::vector<std::filesystem::path> openFolders;
    populateFolder (menu, folder, openFolders);
}

bool PresetBox::populateFolder (juce::PopupMenu& menu, const juce::File& folder, std::vector<std::filesystem::path>& openFolders)
{
    const auto realPath = realPathOf (folder);

    // A link back to a folder the walk is inside would repeat the walk without end.
    if (realPath.empty() || openFolders.size() > static_cast<size_t> (maximumFolderDepth)
        || std::find (openFolders.begin(), openFolders.end(), realPath) != openFolders.end())
        return false;

    openFolders.push_back (realPath);

    std::vector<juce::File> presets;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::yes))
    {
        const auto file = entry.getFile();

        if (file.hasFileExtension (presetExtension))
        {
            presets.push_back (file);
        }
        else if (entry.isDirectory())
        {
            juce::PopupMenu subMenu;

            if (populateFolder (subMenu, file, openFolders))
                menu.addSubMenu (file.getFileNameWithoutExtension(), subMenu, true);
        }
    }

    openFolders.pop_back();

    std::stable_sort (presets.begin(), presets.end(), [] (const juce::File& a, const juce::File& b)
        { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    for (const auto& file : presets)
    {
        menu.addItem (nextItemId++, file.getFileNameWithoutExtension(), true, false);
        presetManager.presetFiles.add (file);
    }

    return true;
}

//==============================================================================
void PresetBox::updateValueRefs()
{
    auto& state = presetManager.valueTreeState.state;
    currentPresetValue.referTo (state.getPropertyAsValue (presetManager.currentPresetId, nullptr, true));
    presetModifiedValue.referTo (state.getPropertyAsValue (presetManager.presetModifiedId, nullptr, true));
}

void PresetBox::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (isLoadingPreset || property == presetManager.currentPresetId || property == presetManager.presetModifiedId)
        return;

    auto& state = presetManager.valueTreeState.state;

    if (! static_cast<bool> (state.getProperty (presetManager.presetModifiedId)))
        state.setProperty (presetManager.presetModifiedId, true, nullptr);
}

void PresetBox::valueTreeRedirected (juce::ValueTree&)
{
    // Hosts restore state on the message thread; one that does not is followed from there.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        updateValueRefs();
        return;
    }

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<PresetBox> (this)]
        {
            if (safe != nullptr)
                safe->updateValueRefs(); });
}

void PresetBox::presetValueChanged()
{
    // While a chosen item loads, the box keeps showing that item.
    if (! isLoadingPreset)
        showCurrentPreset();
}

void PresetBox::showCurrentPreset()
{
    setText (currentPresetValue.toString(), juce::dontSendNotification);

    // The asterisk follows the item's text, not the stored name: a name that matches no item
    // shows as a bare asterisk.
    if (static_cast<bool> (presetModifiedValue.getValue()))
        setText (getItemText (getSelectedItemIndex()) + "*", juce::dontSendNotification);
}

//==============================================================================
void PresetBox::loadSelectedPreset()
{
    const auto wasLoading = std::exchange (isLoadingPreset, true);

    if (presetManager.loadPresetAt (getSelectedItemIndex()))
        updateValueRefs();

    isLoadingPreset = wasLoading;
}

void PresetBox::savePreset()
{
    presetManager.savePresetInternal (this, juce::File(), [safe = juce::Component::SafePointer<PresetBox> (this)] (bool)
        {
            if (safe != nullptr)
                safe->refreshMenu(); });
}

void PresetBox::deleteCurrentPreset()
{
    if (presetManager.deletePresetAt (currentItemIndex()))
    {
        refreshMenu();
        setSelectedId (0, juce::sendNotificationSync);
    }
}

void PresetBox::selectPreviousPreset()
{
    auto index = currentItemIndex();

    if (index < 1)
        index = getNumItems();

    setSelectedId (getItemId (index - 1), juce::sendNotificationAsync);
}

void PresetBox::selectNextPreset()
{
    const auto count = getNumItems();

    if (count == 0)
    {
        setSelectedId (0, juce::sendNotificationAsync);
        return;
    }

    setSelectedId (getItemId ((currentItemIndex() + 1) % count), juce::sendNotificationAsync);
}

int PresetBox::currentItemIndex() const
{
    const auto selected = getSelectedItemIndex();
    const auto name = currentPresetValue.toString();

    if (selected >= 0 || name.isEmpty())
        return selected;

    for (int index = 0; index < getNumItems(); ++index)
        if (getItemText (index) == name)
            return index;

    return -1;
}
