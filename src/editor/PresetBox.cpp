// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PresetBox.h"

#include <algorithm>
#include <utility>

// The folder and extension are copied once here and are not re-read from the manager afterwards.
PresetBox::PresetBox (ProcessorPresetManager& manager)
    : presetManager (manager)
    , presetFolder (manager.presetFolder)
    , presetExtension (manager.presetExtension)
{
    setTextWhenNothingSelected ("No Preset Selected");
    setTextWhenNoChoicesAvailable ("No Presets In Directory");
    // Runs on user choices and on setSelectedId calls that notify. refreshMenu clears with
    // dontSendNotification, so rebuilding never loads.
    onChange = [this]
    { loadSelectedPreset(); };

    // The watcher is attached before updateValueRefs binds the Values. Rebinding a juce::Value
    // notifies its listeners, so each later rebind reaches showCurrentPreset.
    presetModifiedValue.addListener (&valueWatcher);
    currentPresetValue.addListener (&valueWatcher);
    updateValueRefs();
    // The destructor removes this listener first and the watcher's last, the reverse of attaching.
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
    // presetFiles is emptied and refilled in the same order as the item ids, keeping item index i
    // equal to presetFiles[i].
    presetManager.presetFiles.clear();

    // A refresh is no choice of the user's: nothing is loaded because of it.
    clear (juce::dontSendNotification);
    populateMenu (*getRootMenu(), presetManager.scanPresetFolder());
    // Reset after filling so the next refresh numbers from 1 again. A populateMenu call outside
    // refreshMenu continues the count.
    nextItemId = 1;
    showCurrentPreset();
}

void PresetBox::populateMenu (juce::PopupMenu& menu, const ProcessorPresetManager::PresetFolder& folder)
{
    for (const auto& sub : folder.subFolders)
    {
        juce::PopupMenu subMenu;
        populateMenu (subMenu, sub);
        // Sub-menus take no id, so only presets count in item indexes.
        menu.addSubMenu (sub.folder.getFileNameWithoutExtension(), subMenu, true);
    }

    for (const auto& file : folder.presets)
    {
        menu.addItem (nextItemId++, file.getFileNameWithoutExtension(), true, false);
        presetManager.presetFiles.add (file);
    }
}

//==============================================================================
void PresetBox::updateValueRefs()
{
    auto& state = presetManager.valueTreeState.state;
    // The third argument makes the Value update synchronously, so the watcher hears a change
    // before the call that made it returns.
    currentPresetValue.referTo (state.getPropertyAsValue (presetManager.currentPresetId, nullptr, true));
    presetModifiedValue.referTo (state.getPropertyAsValue (presetManager.presetModifiedId, nullptr, true));
}

void PresetBox::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // A load rewrites many properties and must not mark itself modified. Skipping the two preset
    // properties keeps setting the flag from re-entering here.
    if (isLoadingPreset || property == presetManager.currentPresetId || property == presetManager.presetModifiedId)
        return;

    auto& state = presetManager.valueTreeState.state;

    // Sets the flag only once, not on every parameter move.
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

    // The SafePointer stops the deferred call from touching a box deleted before it runs.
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
    // ComboBox::setText selects the item whose text matches, which is what getSelectedItemIndex
    // reads below.
    setText (currentPresetValue.toString(), juce::dontSendNotification);

    // The asterisk follows the item's text, not the stored name: a name that matches no item
    // shows as a bare asterisk.
    if (static_cast<bool> (presetModifiedValue.getValue()))
        setText (getItemText (getSelectedItemIndex()) + "*", juce::dontSendNotification);
}

//==============================================================================
void PresetBox::loadSelectedPreset()
{
    // Restores the previous flag rather than false, so a nested call does not end an outer load's
    // guard early.
    const auto wasLoading = std::exchange (isLoadingPreset, true);

    // Rebinding on success points the Values at the state tree the load installed.
    if (presetManager.loadPresetAt (getSelectedItemIndex()))
        updateValueRefs();

    isLoadingPreset = wasLoading;
}

void PresetBox::savePreset()
{
    // Refreshes whatever the outcome. The SafePointer covers a dialog that outlives the box.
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
        // A synchronous notification runs loadSelectedPreset at once with index -1.
        setSelectedId (0, juce::sendNotificationSync);
    }
}

void PresetBox::selectPreviousPreset()
{
    auto index = currentItemIndex();

    // None current (-1) or the first item (0) wraps to the last item. With no items, getItemId(-1)
    // returns 0, which clears the selection.
    if (index < 1)
        index = getNumItems();

    // The async notification lets the load run after the button handler returns.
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

    // With no current item, -1 + 1 gives the first item; the last item wraps to 0 through the
    // modulo.
    setSelectedId (getItemId ((currentItemIndex() + 1) % count), juce::sendNotificationAsync);
}

int PresetBox::currentItemIndex() const
{
    const auto selected = getSelectedItemIndex();
    const auto name = currentPresetValue.toString();

    // A selected item wins. An empty name means there is nothing to search for.
    if (selected >= 0 || name.isEmpty())
        return selected;

    // When presets in different folders share a name, the first in menu order is taken.
    for (int index = 0; index < getNumItems(); ++index)
        if (getItemText (index) == name)
            return index;

    return -1;
}
