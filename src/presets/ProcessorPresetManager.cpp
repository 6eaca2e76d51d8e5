// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/ProcessorPresetManager.h"

#include "presets/DesktopTrash.h"
#include "presets/FactoryPresetBank.h"
#include "presets/NativePresetFileDialogs.h"

#include <algorithm>
#include <limits>
#include <map>

namespace
{
    juce::File findPresetFolder()
    {
        // The documents folder itself is only read here: its permissions are the user's business.
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Corvane/Presets/Vantrel3");
    }

    /** The first of New Preset.rcp, New Preset (2).rcp, New Preset (3).rcp ... not yet in folder.
        JUCE's getNonexistentChildFile would give "New Preset(2).rcp", without the space. */
    juce::File firstFreeNewPresetFile (const juce::File& folder, const juce::String& extension)
    {
        auto file = folder.getChildFile ("New Preset" + extension);

        for (int number = 2; file.exists(); ++number)
            file = folder.getChildFile ("New Preset (" + juce::String (number) + ")" + extension);

        return file;
    }

    /** A 64-bit FNV-1a hash of bytes, continuing from hash, as 16 hex digits when printed. */
    juce::uint64 hashBytes (const void* data, size_t size, juce::uint64 hash = 0xcbf29ce484222325ull)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);

        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 0x100000001b3ull;

        return hash;
    }

    juce::String hexOf (juce::uint64 hash)
    {
        return juce::String::toHexString (static_cast<juce::int64> (hash)).paddedLeft ('0', 16);
    }

    juce::MemoryBlock bytesOf (const FactoryPresetBank::Preset& preset)
    {
        return { preset.data, static_cast<size_t> (preset.size) };
    }

    /** The folder's real path (links resolved), or an empty path if it cannot be resolved. */
    std::filesystem::path realPathOf (const juce::File& folder)
    {
        std::error_code error;
        auto path = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
        return error ? std::filesystem::path() : path;
    }

    /** Tells a caller's optional completion the outcome, and returns it. */
    bool report (const std::function<void (bool)>& completion, bool outcome)
    {
        if (completion != nullptr)
            completion (outcome);

        return outcome;
    }

    /** Replaces target's content with bytes, whole and in one step. The bytes go to a hidden file
        beside the target first (same folder, so same file system) and are read back before that
        file takes the target's name in a single rename: the old file stays whole until the new
        one is complete, and a failed or short write leaves it untouched. */
    bool replaceFileContent (const juce::File& target, const juce::MemoryBlock& bytes)
    {
        if (bytes.isEmpty() || target.isDirectory())
            return false;

        const auto folder = target.getParentDirectory();

        if (! folder.isDirectory())
            return false;

        // Not named *.rcp, so a file left by a crash never shows up as a preset.
        const juce::TemporaryFile temporary (target,
            folder.getNonexistentChildFile ("." + target.getFileNameWithoutExtension() + "-saving", ".tmp", false));

        {
            juce::FileOutputStream stream (temporary.getFile(), 16384);

            if (! stream.openedOk() || ! stream.write (bytes.getData(), bytes.getSize()))
                return false;

            // flush() also syncs the file to the disk; a short write does not show in the
            // stream's status, hence the read-back below.
            stream.flush();

            if (stream.getStatus().failed())
                return false;
        }

        juce::MemoryBlock written;

        if (! temporary.getFile().loadFileAsData (written) || written != bytes)
            return false;

        return temporary.overwriteTargetFileWithTemporary();
    }
} // namespace

/** Orders preset files by their path below the preset folder, ignoring case. */
struct ProcessorPresetManager::FileNameOrder
{
    const juce::File& root;

    int compareElements (const juce::File& a, const juce::File& b) const
    {
        return a.getRelativePathFrom (root).compareIgnoreCase (b.getRelativePathFrom (root));
    }
};

//==============================================================================
ProcessorPresetManager::ProcessorPresetManager (juce::AudioProcessor& processorToUse,
    juce::AudioProcessorValueTreeState& stateToUse,
    FolderUse folderUse)
    : processor (processorToUse)
    , valueTreeState (stateToUse)
    , presetFolder (findPresetFolder())
    , dialogs (std::make_unique<NativePresetFileDialogs>())
{
    valueTreeState.state.setProperty (currentPresetId, "Default", nullptr);
    valueTreeState.state.setProperty (presetModifiedId, false, nullptr);

    if (folderUse == FolderUse::readOnly)
        return;

    // Missing parents are created with the usual permissions (0777 less the umask).
    presetFolder.createDirectory();
    writeFactoryBankOnce();
}

juce::String ProcessorPresetManager::getFactoryBankVersion()
{
    auto hash = hashBytes ("factory bank", 12);

    for (int i = 0; i < FactoryPresetBank::getNumPresets(); ++i)
    {
        const auto preset = FactoryPresetBank::getPreset (i);
        const auto name = juce::String::fromUTF8 (preset.name);
        hash = hashBytes (name.toRawUTF8(), name.getNumBytesAsUTF8() + 1, hash);
        hash = hashBytes (preset.data, static_cast<size_t> (preset.size), hash);
    }

    return hexOf (hash);
}

juce::String ProcessorPresetManager::fingerprintOf (const juce::MemoryBlock& bytes)
{
    return hexOf (hashBytes (bytes.getData(), bytes.getSize()));
}

juce::File ProcessorPresetManager::getFactoryBankRecord() const
{
    return presetFolder.getChildFile (".factory-bank");
}

void ProcessorPresetManager::writeFactoryBankOnce()
{
    // The record: "version V", then "HASH NAME" for each bank file as it was written.
    const auto record = getFactoryBankRecord();
    const auto version = getFactoryBankVersion();
    const auto lines = juce::StringArray::fromLines (record.existsAsFile() ? record.loadFileAsString() : juce::String());

    if (lines[0].trim() == "version " + version)
        return;

    std::map<juce::String, juce::String> writtenBefore;

    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].containsChar (' '))
            writtenBefore[lines[i].fromFirstOccurrenceOf (" ", false, false)] = lines[i].upToFirstOccurrenceOf (" ", false, false);

    const auto defaultPreset = presetFolder.getChildFile ("Default" + presetExtension);

    if (! defaultPreset.exists())
        savePresetInternal (nullptr, defaultPreset);

    const auto folder = getFactoryFolder();
    juce::String newRecord = "version " + version + "\n";

    for (int i = 0; i < FactoryPresetBank::getNumPresets(); ++i)
    {
        const auto preset = FactoryPresetBank::getPreset (i);
        const auto name = juce::String::fromUTF8 (preset.name);
        const auto file = folder.getChildFile (name + presetExtension);
        const auto earlier = writtenBefore.find (name);

        // A missing file is written, and so is one still as an earlier bank wrote it; anything
        // else there (a user's edited copy, even a folder of that name) stays.
        juce::MemoryBlock existing;
        const auto untouched = earlier != writtenBefore.end() && file.existsAsFile() && file.loadFileAsData (existing)
                               && fingerprintOf (existing) == earlier->second;

        if (! file.exists() || untouched)
        {
            folder.createDirectory();
            replaceFileContent (file, bytesOf (preset));
        }

        newRecord << fingerprintOf (bytesOf (preset)) << " " << name << "\n";
    }

    replaceFileContent (record, juce::MemoryBlock (newRecord.toRawUTF8(), newRecord.getNumBytesAsUTF8()));
}

juce::File ProcessorPresetManager::getFactoryFolder() const
{
    return presetFolder.getChildFile ("Factory");
}

ProcessorPresetManager::PresetFolder ProcessorPresetManager::scanPresetFolder() const
{
    PresetFolder root;
    root.folder = presetFolder;
    std::vector<std::filesystem::path> openFolders;
    scanFolder (root, openFolders);
    return root;
}

bool ProcessorPresetManager::scanFolder (PresetFolder& result, std::vector<std::filesystem::path>& openFolders) const
{
    const auto realPath = realPathOf (result.folder);

    // A link back to a folder the walk is inside would repeat the walk without end, and links
    // between folders could make it grow without bound: neither is followed.
    if (realPath.empty() || openFolders.size() > static_cast<size_t> (maxFolderDepth)
        || std::find (openFolders.begin(), openFolders.end(), realPath) != openFolders.end())
        return false;

    openFolders.push_back (realPath);

    for (const auto& entry : juce::RangedDirectoryIterator (result.folder, false, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::yes))
    {
        const auto file = entry.getFile();

        // The extension decides first: even a folder named like a preset is listed as one (and
        // loading it asks for a file instead).
        if (file.hasFileExtension (presetExtension))
        {
            result.presets.add (file);
        }
        else if (entry.isDirectory())
        {
            PresetFolder sub;
            sub.folder = file;

            if (scanFolder (sub, openFolders))
                result.subFolders.push_back (std::move (sub));
        }
    }

    openFolders.pop_back();

    std::sort (result.subFolders.begin(), result.subFolders.end(), [] (const PresetFolder& a, const PresetFolder& b)
        { return a.folder.getFileName().compareIgnoreCase (b.folder.getFileName()) < 0; });

    FileNameOrder order { result.folder };
    result.presets.sort (order, true);
    return true;
}

juce::Array<juce::File> ProcessorPresetManager::findPresetFiles() const
{
    juce::Array<juce::File> files;

    const std::function<void (const PresetFolder&)> collect = [&files, &collect] (const PresetFolder& folder)
    {
        for (const auto& file : folder.presets)
            if (file.existsAsFile())
                files.add (file);

        for (const auto& sub : folder.subFolders)
            collect (sub);
    };

    collect (scanPresetFolder());

    // Listed by path: the tree's order puts a folder's files before its sub-folders' files.
    FileNameOrder order { presetFolder };
    files.sort (order, true);
    return files;
}

juce::String ProcessorPresetManager::getPresetName (const juce::File& file) const
{
    const auto relative = file.getRelativePathFrom (presetFolder).replaceCharacter ('\\', '/');
    return relative.endsWithIgnoreCase (presetExtension) ? relative.dropLastCharacters (presetExtension.length()) : relative;
}

ProcessorPresetManager::~ProcessorPresetManager() = default;

void ProcessorPresetManager::setFileDialogs (std::unique_ptr<PresetFileDialogs> newDialogs)
{
    jassert (newDialogs != nullptr);
    dialogs = std::move (newDialogs);
}

//==============================================================================
void ProcessorPresetManager::savePresetInternal (juce::ValueTree::Listener* listenerToExclude,
    juce::File file,
    std::function<void (bool saved)> onFinished)
{
    if (file != juce::File())
    {
        report (onFinished, writePresetFile (listenerToExclude, file));
        return;
    }

    const PresetFileDialogs::Request request { "Choose output file location...",
        firstFreeNewPresetFile (presetFolder, presetExtension),
        "*" + presetExtension };

    // The dialogs are owned here and never answer after they are gone, so `this` stays valid.
    dialogs->chooseSaveFile (request, [this, listenerToExclude, done = std::move (onFinished)] (const juce::File& chosen)
        { report (done, chosen != juce::File() && writePresetFile (listenerToExclude, chosen)); });
}

bool ProcessorPresetManager::writePresetFile (juce::ValueTree::Listener* listenerToExclude, const juce::File& file)
{
    auto& state = valueTreeState.state;

    const auto hadName = state.hasProperty (currentPresetId);
    const auto hadFlag = state.hasProperty (presetModifiedId);
    const auto previousName = state.getProperty (currentPresetId);
    const auto previousFlag = state.getProperty (presetModifiedId);

    // The name and the cleared flag go into the tree first so that the saved bytes carry them.
    state.setPropertyExcludingListener (listenerToExclude, currentPresetId, file.getFileNameWithoutExtension(), nullptr);
    state.setPropertyExcludingListener (listenerToExclude, presetModifiedId, false, nullptr);

    juce::MemoryBlock bytes;

    if (saveState)
        saveState (bytes);
    else
        processor.getStateInformation (bytes);

    if (replaceFileContent (file, bytes))
        return true;

    // Nothing was stored, so the state must not claim to be that preset.
    if (hadName)
        state.setPropertyExcludingListener (listenerToExclude, currentPresetId, previousName, nullptr);
    else
        state.removeProperty (currentPresetId, nullptr);

    if (hadFlag)
        state.setPropertyExcludingListener (listenerToExclude, presetModifiedId, previousFlag, nullptr);
    else
        state.removeProperty (presetModifiedId, nullptr);

    return false;
}

//==============================================================================
void ProcessorPresetManager::setStateAccess (std::function<void (juce::MemoryBlock&)> save, std::function<void (const void*, int)> restore)
{
    saveState = std::move (save);
    restoreState = std::move (restore);
}

//==============================================================================
bool ProcessorPresetManager::loadPresetAt (int index, std::function<void (bool loaded)> onFinished)
{
    if (index == -1)
        return report (onFinished, false);

    const auto file = juce::isPositiveAndBelow (index, presetFiles.size()) ? presetFiles.getReference (index) : juce::File();

    if (file.existsAsFile())
        return report (onFinished, readPresetFile (file));

    const PresetFileDialogs::Request request { "Choose preset...", presetFolder, "*" + presetExtension };

    dialogs->chooseOpenFile (request, [this, done = std::move (onFinished)] (const juce::File& chosen)
        { report (done, chosen != juce::File() && readPresetFile (chosen)); });

    return false;
}

bool ProcessorPresetManager::readPresetFile (const juce::File& file)
{
    juce::FileInputStream stream (file);

    // The restore takes a 32-bit count; anything that large is no preset anyway.
    if (! stream.openedOk() || stream.getTotalLength() > std::numeric_limits<int>::max())
        return false;

    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes);

    // The processor's restore decides what it takes, as for a host's state block: bytes that are
    // not one whole state change nothing, and a parameter value that is not a number gets its
    // default.
    if (restoreState)
        restoreState (bytes.getData(), static_cast<int> (bytes.getSize()));
    else
        processor.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));

    return true;
}

//==============================================================================
bool ProcessorPresetManager::deletePresetAt (int index)
{
    if (! juce::isPositiveAndBelow (index, presetFiles.size()))
        return false;

    const auto file = presetFiles.getReference (index);

    // To the desktop's trash, with the entry a file manager restores it from, so that a
    // mis-click can be undone.
    if (! file.existsAsFile() || ! (DesktopTrash::moveToTrash (file) || file.deleteFile()))
        return false;

    valueTreeState.state.setProperty (presetModifiedId, false, nullptr);
    valueTreeState.state.setProperty (currentPresetId, juce::String(), nullptr);
    return true;
}
