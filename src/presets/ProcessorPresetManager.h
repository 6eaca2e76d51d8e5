// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "presets/PresetFileDialogs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

/**
    The file side of presets: the preset folder, saving the processor's state into a preset file,
    loading one back and deleting one, and the two properties on the state tree that name the
    current preset and tell whether it has been changed since.

    A preset file (extension ".rcp") holds exactly the bytes of the processor's
    getStateInformation, nothing before or after them, so a preset file and a state block stored by
    a host are interchangeable. Preset files live in "Corvane/Presets/Vantrel3/" under the user's
    documents folder, in sub-folders of any depth; the factory preset Default.rcp and the presets
    of the factory bank (into the "Factory" sub-folder) are written there once per version of the
    bank, so that a factory preset the user deleted stays deleted until a new bank comes.

    Owned by the processor, which builds it last in its constructor and destroys it first.
    Everything here runs on the message thread.
*/
class ProcessorPresetManager
{
public:
    /** What a new manager may do to the preset folder. */
    enum class FolderUse
    {
        /** Create it and write the factory presets when the bank is new to it (the plug-in). */
        prepare,

        /** Only read it: create nothing, write nothing (tools that merely render). */
        readOnly
    };

    /** Names the current preset "Default" (not modified). With FolderUse::prepare it also creates
        the preset folder and, when the folder has not yet seen this version of the factory bank,
        writes Default.rcp and the bank's presets (into "Factory") where they are missing, and
        replaces the bank's files the user left as an earlier bank wrote them; a file the user
        changed is never touched, and a version once written is not written again, so a deleted
        factory preset stays deleted. Message thread; the state tree must already exist. */
    ProcessorPresetManager (juce::AudioProcessor& processorToUse,
        juce::AudioProcessorValueTreeState& stateToUse,
        FolderUse folderUse = FolderUse::prepare);

    ~ProcessorPresetManager();

    /** Saves the current state into file, or, when file is juce::File(), into a file the user
        chooses in the save dialog (proposed name: New Preset.rcp, New Preset (2).rcp, ... in the
        preset folder).

        Before the bytes are taken, the current preset's name becomes the file's name without its
        extension and the modified flag false, telling every listener of the state tree except
        listenerToExclude (which is only compared, never called). The new bytes replace the file
        whole and at once: until they are complete the old file stays as it was. If the dialog is
        dismissed or the file cannot be written, nothing changes: no file, and the name and the
        flag stay as they were.

        onFinished, if given, runs once with whether a file was written: before this returns when
        no dialog is needed, else when the dialog answers (possibly after the caller has gone, so
        guard it). Message thread. */
    void savePresetInternal (juce::ValueTree::Listener* listenerToExclude,
        juce::File file,
        std::function<void (bool saved)> onFinished = {});

    /** Loads presetFiles[index] into the processor, as a host restores its project; the loaded
        state brings its own preset name and modified flag. index -1 (no selection) does nothing.
        If the file is missing (or index is past the list), the open dialog asks for a preset in
        the preset folder and the chosen file is loaded when it answers.

        The bytes go to the processor's restore as a host's state block would: what it rejects
        (bytes that are not one whole state tree) changes nothing, and a parameter value that is
        not a finite number falls back to its default.

        Returns whether a file was read and handed to the processor before returning (false while
        the dialog is open). onFinished, if given, runs once with the same answer: before this
        returns, or when the dialog answers. Message thread. */
    bool loadPresetAt (int index, std::function<void (bool loaded)> onFinished = {});

    /** Deletes presetFiles[index] if it exists as a file (moving it to the desktop's trash with
        the entry a file manager restores it from, removing it where that fails), then clears the modified flag and the
        current preset's name. With no selection (-1), an index past the list or a file that has
        gone, nothing is touched. Returns whether a file was deleted. Message thread. */
    bool deletePresetAt (int index);

    /** One folder of the preset tree: its preset files (sorted, case-insensitive) and its
        sub-folders (sorted by name), each a tree of its own. */
    struct PresetFolder
    {
        juce::File folder;
        std::vector<PresetFolder> subFolders;
        juce::Array<juce::File> presets;
    };

    /** The preset folder tree as it is now, walked once. Symbolic links are followed, but never
        back into a folder the walk is already inside, and never deeper than maxFolderDepth
        folders, so a link loop shows its presets once. Message thread. */
    PresetFolder scanPresetFolder() const;

    /** How deep the walk goes below the preset folder. */
    static constexpr int maxFolderDepth = 16;

    /** Every preset file (files only) in the preset folder tree, as scanPresetFolder walks it,
        sorted by path (case-insensitive), found afresh on each call. Message thread. */
    juce::Array<juce::File> findPresetFiles() const;

    /** The file in the preset folder that records which version of the factory bank was last
        written there (a hidden file, no preset). */
    juce::File getFactoryBankRecord() const;

    /** The version of the factory bank built into this program: changes with any preset's name or
        bytes. Any thread. */
    static juce::String getFactoryBankVersion();

    /** The fingerprint the record keeps of a factory file's bytes as they were written (16 hex
        digits). Any thread. */
    static juce::String fingerprintOf (const juce::MemoryBlock& bytes);

    /** A preset file's name as the user sees it: its path relative to the preset folder, without
        the extension ("Factory/Dusty Sampler"). */
    juce::String getPresetName (const juce::File& file) const;

    /** The sub-folder of the preset folder that holds the factory bank. */
    juce::File getFactoryFolder() const;

    /** How preset files take the state from the processor and give it back: the processor's own
        getStateInformation and setStateInformation unless replaced (a processor whose host state
        carries more than the sound saves and restores only the sound here). Message thread. */
    void setStateAccess (std::function<void (juce::MemoryBlock&)> save, std::function<void (const void*, int)> restore);

    /** Replaces the file dialogs (tests answer them without a display). Message thread; not while
        a dialog is open. */
    void setFileDialogs (std::unique_ptr<PresetFileDialogs> newDialogs);

    //==============================================================================
    /** The processor whose state is saved and restored. */
    juce::AudioProcessor& processor;

    /** The processor's parameters; its state tree carries the two preset properties. */
    juce::AudioProcessorValueTreeState& valueTreeState;

    /** Bool property on the state tree's root: changed since the last save, load or delete. */
    const juce::Identifier presetModifiedId { "Preset_Has_Been_Modified" };

    /** String property on the state tree's root: the current preset's file name without extension. */
    const juce::Identifier currentPresetId { "Current_Selected_Preset" };

    /** The preset files in the order of the browser's menu items; emptied and refilled by the
        browser, read by loadPresetAt and deletePresetAt. Message thread. */
    juce::Array<juce::File> presetFiles;

    /** Root of the preset folder tree: "Corvane/Presets/Vantrel3" in the user's documents folder. */
    const juce::File presetFolder;

    /** The preset files' extension, with its dot: ".rcp". */
    const juce::String presetExtension { ".rcp" };

private:
    struct FileNameOrder;

    /** Writes the factory presets unless this bank version was written before (see the
        constructor), and records the version. */
    void writeFactoryBankOnce();

    /** Walks one folder for scanPresetFolder; false when the folder is one the walk is inside. */
    bool scanFolder (PresetFolder& result, std::vector<std::filesystem::path>& openFolders) const;

    /** Names the state after file, writes it there; puts the name and flag back if that fails. */
    bool writePresetFile (juce::ValueTree::Listener* listenerToExclude, const juce::File& file);

    /** Reads file whole and hands its bytes to the processor's restore. */
    bool readPresetFile (const juce::File& file);

    std::unique_ptr<PresetFileDialogs> dialogs;
    std::function<void (juce::MemoryBlock&)> saveState;
    std::function<void (const void*, int)> restoreState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorPresetManager)
};
