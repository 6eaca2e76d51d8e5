// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "presets/ProcessorPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The editor's preset list: a drop-down whose menu mirrors the preset folder tree (each folder a
    sub-menu, listed before the folder's own presets), with the save, delete, previous and next
    actions of the preset row.

    Items are numbered 1, 2, 3 ... in depth-first order, a folder's sub-folders before its own
    files (sorted by path, ignoring case); the preset manager's presetFiles list is filled in the
    same order, so item index i is presetFiles[i]. Choosing an item loads it.

    The box shows the current preset's name, with an asterisk as soon as the state differs from
    the saved preset, and "No Preset Selected" when there is no current preset. While the box
    exists it marks the preset modified whenever anything else in the state tree changes, and it
    follows the state tree when a load or a host's restore replaces it.

    Message thread only. The preset manager must outlive the box.
*/
class PresetBox : public juce::ComboBox
    , public juce::ValueTree::Listener
{
public:
    /** Folders deeper than this below the preset folder are not listed. */
    static constexpr int maximumFolderDepth = ProcessorPresetManager::maxFolderDepth;

    /** Builds the box on the processor's preset manager, listens to its state tree and fills the
        menu. Message thread. */
    explicit PresetBox (ProcessorPresetManager& manager);
    ~PresetBox() override;

    /** Rebuilds the menu and the manager's presetFiles from the folder tree and shows the current
        preset. Loads nothing. */
    void refreshMenu();

    /** Appends `folder`'s sub-folders (as sub-menus, recursively) and then its presets to `menu`,
        numbering the items on from the current count and appending their files to presetFiles.
        The tree comes from the manager's walk, which follows symbolic links but never into a
        folder it is already inside, so a link back to an ancestor cannot make it endless. */
    void populateMenu (juce::PopupMenu& menu, const ProcessorPresetManager::PresetFolder& folder);

    /** Binds the shown name and flag to the properties of the current state tree. */
    void updateValueRefs();

    /** Marks the preset modified when anything but the two preset properties changes. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** The state tree was replaced (a load, or the host restoring its project): follows it. */
    void valueTreeRedirected (juce::ValueTree& tree) override;

    //==============================================================================
    /** Save button: asks for a file and saves the current state into it, then refreshes. */
    void savePreset();

    /** Delete button: deletes the current preset's file (to the desktop's trash where there is
        one) and leaves nothing selected. */
    void deleteCurrentPreset();

    /** Previous button: selects and loads the item before the current one, wrapping to the last. */
    void selectPreviousPreset();

    /** Next button: selects and loads the item after the current one, wrapping to the first. */
    void selectNextPreset();

    /** The index of the current preset's item: the selected item, or while the box shows a
        modified name (which selects nothing) the first item of that name; -1 if none. */
    int currentItemIndex() const;

private:
    /** Passes changes of the shown name and flag on to the box (the combo box already listens
        to its own value as a juce::Value::Listener). */
    struct ValueWatcher : public juce::Value::Listener
    {
        explicit ValueWatcher (PresetBox& boxToTell)
            : box (boxToTell)
        {
        }

        void valueChanged (juce::Value&) override
        {
            box.presetValueChanged();
        }

        PresetBox& box;
    };

    /** The current preset's name or flag changed. */
    void presetValueChanged();

    /** Shows the current preset's name, with an asterisk when it is modified. */
    void showCurrentPreset();

    /** The selection handler: loads the selected item. */
    void loadSelectedPreset();

    ProcessorPresetManager& presetManager;
    bool isLoadingPreset = false;
    int nextItemId = 1;
    const juce::File presetFolder;
    const juce::String presetExtension;
    ValueWatcher valueWatcher { *this };
    juce::Value presetModifiedValue;
    juce::Value currentPresetValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};
