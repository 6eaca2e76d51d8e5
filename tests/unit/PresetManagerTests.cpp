// SPDX-License-Identifier: GPL-3.0-or-later
// Preset manager: the preset folder, the factory preset, saving, loading and deleting preset files,
// and the two preset properties on the state tree.
//
// Every test runs in its own temporary HOME, so the documents folder (and the preset folder in it)
// is the test's own. The file dialogs are answered by the test through the manager's dialog seam.
#include "helpers/ScopedTemporaryHome.h"
#include "helpers/ScriptedPresetFileDialogs.h"
#include "presets/FactoryPresetBank.h"
#include "presets/ProcessorPresetManager.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <linux/fs.h>
#include <optional>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
    // The processor's whole serialised state, used as the byte-level measure both for what a
    // preset file should hold and for checking that nothing changed.
    juce::MemoryBlock stateBytesOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock bytes;
        processor.getStateInformation (bytes);
        return bytes;
    }

    juce::MemoryBlock fileBytes (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // Decodes bytes written by bytesOf, or the state bytes, back into a tree so single properties
    // and parameter children can be read or edited.
    juce::ValueTree treeOf (const juce::MemoryBlock& bytes)
    {
        return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    }

    // Serialises a tree in ValueTree's binary stream format; the broken-value test writes these
    // bytes as a preset file, so the manager can load this format.
    juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);
        return stream.getMemoryBlock();
    }

    // Creates the parent folder first so tests can write straight into Factory or a new Unwritable
    // folder; the ASSERT here only returns from this helper, not from the calling test.
    void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    // Lists one folder level, files and folders, hidden entries such as .factory-bank included,
    // sorted with case significant so two listings compare in a fixed order.
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    /** Counts the property changes of the state tree that reach it. */
    struct PropertyChangeCounter : juce::ValueTree::Listener
    {
        // Every notification counts, including ones for unchanged values, so a count of 0 means
        // the tree sent nothing at all.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            ++count;
        }

        int count = 0;
    };

    /** Whether two lists of normalised parameter values agree (a save and load may move a value by
        a rounding step of its range). */
    bool sameValues (const std::vector<float>& a, const std::vector<float>& b)
    {
        // Normalised values live in 0..1, so 1e-5 allows only rounding; lists of different length
        // never match.
        return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [] (float x, float y)
                   { return std::abs (x - y) < 1.0e-5f; });
    }

    /** Permission bits (07777) of a file or folder. */
    mode_t permissionsOf (const juce::File& file)
    {
        struct stat info
        {
        };
        // A failed stat gives all bits set, which no real 07777 mode equals, so a missing path
        // fails the comparison instead of passing by chance.
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : mode_t (~0u);
    }
} // namespace

//==============================================================================
class PresetManagerTest : public ::testing::Test
{
protected:
    // The processor member is already built here, so its construction (folder, Default.rcp,
    // factory bank) ran with the real dialogs; only later calls reach the scripted ones.
    PresetManagerTest()
    {
        auto scripted = std::make_unique<ScriptedPresetFileDialogs>();
        dialogs = scripted.get();
        // The manager owns the dialogs after the move; dialogs stays a non-owning pointer for
        // reading calls and sending answers.
        manager().setFileDialogs (std::move (scripted));
    }

    ProcessorPresetManager& manager()
    {
        return *processor->presetManager;
    }

    juce::ValueTree& state()
    {
        return processor->parameters->state;
    }

    juce::File presetFolder() const
    {
        // Built from the home folder rather than asked of the manager, so the first test really
        // checks where the manager put its folder.
        return home.getDocumentsFolder().getChildFile ("Corvane/Presets/Vantrel3");
    }

    juce::String currentName()
    {
        // The property names are spelled out literally, which also pins the names written into
        // preset files.
        return state().getProperty ("Current_Selected_Preset").toString();
    }

    bool isModified()
    {
        return state().getProperty ("Preset_Has_Been_Modified");
    }

    void setPresetProperties (const juce::String& name, bool modified)
    {
        state().setProperty ("Current_Selected_Preset", name, nullptr);
        state().setProperty ("Preset_Has_Been_Modified", modified, nullptr);
    }

    /** Moves every parameter well away from its default to a value of its range (switches
        flip), as a user would. */
    void moveEveryParameter()
    {
        for (auto* parameter : processor->getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ASSERT_NE (ranged, nullptr);
            // Defaults below the middle go to 0.83, others to 0.21; the round trip through the
            // real range snaps to a legal value, e.g. a switch at default 0 lands on 1.
            const auto target = ranged->getDefaultValue() < 0.5f ? 0.83f : 0.21f;
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (target)));
        }
    }

    void resetEveryParameter()
    {
        // Goes back to each default in normalised form, as the manager's load would have to undo
        // it.
        for (auto* parameter : processor->getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }

    std::vector<float> parameterValues()
    {
        std::vector<float> values;

        // Normalised values in the processor's parameter order, compared by sameValues.
        for (auto* parameter : processor->getParameters())
            values.push_back (parameter->getValue());

        return values;
    }

    float rawValue (const char* id)
    {
        // The plain (denormalised) value the signal chain reads.
        return processor->parameters->getRawParameterValue (id)->load();
    }

    // Declared before processor so the temporary HOME exists while the processor is built and is
    // removed only after it is destroyed.
    ScopedTemporaryHome home;
    // Each test gets a new processor whose construction writes the preset folder, Default.rcp and
    // the factory bank into this test's home.
    std::unique_ptr<RuvidedorAudioProcessor> processor = std::make_unique<RuvidedorAudioProcessor>();
    ScriptedPresetFileDialogs* dialogs = nullptr;
};

//==============================================================================
TEST_F (PresetManagerTest, FirstStartCreatesTheFolderAndTheFactoryPreset)
{
    // Nothing but constructing the processor has happened, so everything checked here comes from
    // the first start.
    ASSERT_TRUE (presetFolder().isDirectory());
    EXPECT_EQ (manager().presetFolder, presetFolder());
    EXPECT_EQ (manager().presetExtension, ".rcp");
    // Construction leaves the list empty; the tests below fill presetFiles themselves before
    // loadPresetAt.
    EXPECT_TRUE (manager().presetFiles.isEmpty());

    const auto factory = presetFolder().getChildFile ("Default.rcp");
    ASSERT_TRUE (factory.existsAsFile());

    // The file holds exactly the state bytes of a freshly built processor.
    const auto bytes = fileBytes (factory);
    // The factory preset equals a freshly built processor's state byte for byte, so its name
    // property reads Default and its modified flag false.
    EXPECT_EQ (bytes, stateBytesOf (*processor));

    const auto tree = treeOf (bytes);
    EXPECT_EQ (tree.getProperty ("Current_Selected_Preset").toString(), "Default");
    EXPECT_FALSE (static_cast<bool> (tree.getProperty ("Preset_Has_Been_Modified")));

    for (auto* parameter : processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const auto child = tree.getChildWithProperty ("id", ranged->getParameterID());
        ASSERT_TRUE (child.isValid()) << ranged->getParameterID();
        // Each parameter is a child with an id and a plain value, here its default converted out
        // of 0..1.
        EXPECT_FLOAT_EQ (static_cast<float> (child.getProperty ("value")), ranged->convertFrom0to1 (ranged->getDefaultValue()))
            << ranged->getParameterID();
    }

    EXPECT_EQ (currentName(), "Default");
    EXPECT_FALSE (isModified());
}

TEST_F (PresetManagerTest, LaterStartLeavesTheFactoryPresetByteForByte)
{
    // The user's own Default.rcp: other values, another stored name, an old time stamp.
    moveEveryParameter();
    setPresetProperties ("Mine", false);
    const auto userBytes = stateBytesOf (*processor);
    const auto factory = presetFolder().getChildFile ("Default.rcp");
    writeBytes (factory, userBytes);
    // An old time stamp that any rewrite of the file would replace.
    const auto stamp = juce::Time (2001, 0, 1, 12, 0);
    ASSERT_TRUE (factory.setLastModificationTime (stamp));

    // A second processor in the same HOME stands for the next start.
    RuvidedorAudioProcessor later;

    EXPECT_EQ (fileBytes (factory), userBytes);
    EXPECT_EQ (factory.getLastModificationTime(), stamp);
    EXPECT_EQ (later.parameters->state.getProperty ("Current_Selected_Preset").toString(), "Default");
    EXPECT_FALSE (static_cast<bool> (later.parameters->state.getProperty ("Preset_Has_Been_Modified")));
}

TEST_F (PresetManagerTest, FirstStartWritesTheFactoryBankIntoItsOwnFolder)
{
    const auto factoryFolder = presetFolder().getChildFile ("Factory");
    ASSERT_EQ (manager().getFactoryFolder(), factoryFolder);
    // At least 10 presets, so the check that no two sound alike compares many pairs.
    ASSERT_GE (FactoryPresetBank::getNumPresets(), 10);

    juce::StringArray expectedNames { "Default" };
    std::vector<juce::MemoryBlock> parameterBytes;

    for (int i = 0; i < FactoryPresetBank::getNumPresets(); ++i)
    {
        const auto preset = FactoryPresetBank::getPreset (i);
        const juce::String name (preset.name);
        SCOPED_TRACE (name);
        const auto file = factoryFolder.getChildFile (name + ".rcp");
        ASSERT_TRUE (file.existsAsFile());
        // Each file is exactly the bank's embedded bytes for that preset.
        EXPECT_EQ (fileBytes (file), juce::MemoryBlock (preset.data, static_cast<size_t> (preset.size)));

        // Each one loads as a whole state that names itself, and sounds unlike the others.
        manager().presetFiles = { file };
        // Resetting before each load makes the state after it come from the file alone.
        resetEveryParameter();
        ASSERT_TRUE (manager().loadPresetAt (0));
        EXPECT_EQ (currentName(), name);
        EXPECT_FALSE (isModified());

        auto tree = treeOf (stateBytesOf (*processor));
        // Without removing the name every preset would differ by its name alone, so only values
        // and the modified flag are compared.
        tree.removeProperty ("Current_Selected_Preset", nullptr);
        const auto values = bytesOf (tree);
        // A count of 0 means no earlier preset left identical bytes.
        EXPECT_EQ (std::count (parameterBytes.begin(), parameterBytes.end(), values), 0) << "same values as another preset";
        parameterBytes.push_back (values);
        expectedNames.add ("Factory/" + name);
    }

    // The preset list finds them beside Default, sorted, named by their place in the folder.
    juce::StringArray listed;

    // The listing walks into sub-folders; getPresetName gives the path below the preset folder
    // without extension, e.g. Factory/Name.
    for (const auto& file : manager().findPresetFiles())
        listed.add (manager().getPresetName (file));

    // Both lists are sorted the same way, so the listing order does not matter.
    expectedNames.sortNatural();
    listed.sortNatural();
    EXPECT_EQ (listed, expectedNames);
}

// The bank is written once per version: what the user deleted stays deleted at the next start,
// what the user changed is kept even when a new bank comes, and a new bank brings back what is
// missing and renews the files still as the earlier bank wrote them.
TEST_F (PresetManagerTest, FactoryBankIsWrittenOncePerVersion)
{
    const auto factoryFolder = presetFolder().getChildFile ("Factory");
    auto fileOf = [&factoryFolder] (int index)
    { return factoryFolder.getChildFile (juce::String::fromUTF8 (FactoryPresetBank::getPreset (index).name) + ".rcp"); };
    auto bankBytes = [] (int index)
    { return juce::MemoryBlock (FactoryPresetBank::getPreset (index).data, static_cast<size_t> (FactoryPresetBank::getPreset (index).size)); };

    const auto edited = fileOf (0);
    const auto removed = fileOf (1);
    const auto replacedByFolder = fileOf (2);
    const auto untouched = fileOf (3);
    const auto defaultPreset = presetFolder().getChildFile ("Default.rcp");
    // The record's first line is "version " and the bank version; its other lines pair a
    // fingerprint with a preset name, as the edit below relies on.
    const auto record = manager().getFactoryBankRecord();
    ASSERT_TRUE (record.existsAsFile());
    EXPECT_TRUE (record.loadFileAsString().startsWith ("version " + ProcessorPresetManager::getFactoryBankVersion()));

    // Four user actions: edit one preset, delete one, delete Default.rcp and put a folder where a
    // preset was.
    moveEveryParameter();
    const auto userBytes = stateBytesOf (*processor);
    writeBytes (edited, userBytes);
    ASSERT_TRUE (removed.deleteFile());
    ASSERT_TRUE (defaultPreset.deleteFile());
    ASSERT_TRUE (replacedByFolder.deleteFile());
    ASSERT_TRUE (replacedByFolder.createDirectory());

    // A restart with the same bank writes nothing.
    processor = std::make_unique<RuvidedorAudioProcessor>();
    EXPECT_FALSE (removed.exists());
    EXPECT_FALSE (defaultPreset.exists());
    EXPECT_EQ (fileBytes (edited), userBytes);
    EXPECT_TRUE (replacedByFolder.isDirectory());

    // A new bank (the record names another version): the missing ones come back, the user's
    // edit and the folder stay, a file still as the earlier bank wrote it is renewed.
    const auto earlierUntouched = juce::MemoryBlock ("earlier bank", 12);
    writeBytes (untouched, earlierUntouched);
    // Recording the earlier bytes' fingerprint makes the untouched file look exactly as the
    // earlier bank wrote it, which is the case that gets renewed.
    const auto hashOfEarlier = ProcessorPresetManager::fingerprintOf (earlierUntouched);
    auto lines = juce::StringArray::fromLines (record.loadFileAsString().trimEnd());
    // Any version other than the current one makes the next start treat the bank as new.
    lines.set (0, "version 0000000000000001");

    // Only preset 3's line is rewritten, keeping the "fingerprint name" layout.
    for (auto& line : lines)
        if (line.endsWith (" " + juce::String::fromUTF8 (FactoryPresetBank::getPreset (3).name)))
            line = hashOfEarlier + " " + juce::String::fromUTF8 (FactoryPresetBank::getPreset (3).name);

    ASSERT_TRUE (record.replaceWithText (lines.joinIntoString ("\n") + "\n"));

    processor = std::make_unique<RuvidedorAudioProcessor>();
    // The missing presets come back with the bank's bytes; the user's edit and the folder are not
    // overwritten.
    ASSERT_TRUE (removed.existsAsFile());
    EXPECT_EQ (fileBytes (removed), bankBytes (1));
    EXPECT_TRUE (defaultPreset.existsAsFile());
    EXPECT_EQ (fileBytes (edited), userBytes);
    EXPECT_TRUE (replacedByFolder.isDirectory());
    EXPECT_EQ (fileBytes (untouched), bankBytes (3));
    EXPECT_TRUE (record.loadFileAsString().startsWith ("version " + ProcessorPresetManager::getFactoryBankVersion()));

    // Nothing else appeared: no temporary files, no second copies.
    EXPECT_EQ (factoryFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), FactoryPresetBank::getNumPresets());
}

// Deleting a factory preset in the plug-in: it goes to the trash with its entry, and a restart
// (a new processor, as a host's next session) does not bring it back.
TEST_F (PresetManagerTest, DeletedFactoryPresetGoesToTheTrashAndStaysDeleted)
{
    const auto name = juce::String::fromUTF8 (FactoryPresetBank::getPreset (0).name);
    const auto file = manager().getFactoryFolder().getChildFile (name + ".rcp");
    ASSERT_TRUE (file.existsAsFile());
    // The full listing is needed so the index given to deletePresetAt points at this file.
    manager().presetFiles = manager().findPresetFiles();
    const auto index = manager().presetFiles.indexOf (file);
    ASSERT_GE (index, 0);

    EXPECT_TRUE (manager().deletePresetAt (index));
    EXPECT_FALSE (file.exists());

    // The trash follows the freedesktop layout: the file under files/ and a .trashinfo entry under
    // info/.
    const auto trash = home.getFolder().getChildFile (".local/share/Trash");
    EXPECT_EQ (fileBytes (trash.getChildFile ("files/" + name + ".rcp")),
        juce::MemoryBlock (FactoryPresetBank::getPreset (0).data, static_cast<size_t> (FactoryPresetBank::getPreset (0).size)));
    const auto entry = trash.getChildFile ("info/" + name + ".rcp.trashinfo").loadFileAsString();
    EXPECT_TRUE (entry.startsWith ("[Trash Info]\n")) << entry;
    // Spaces in the original path are written as %20 in the entry.
    EXPECT_TRUE (entry.contains ("\nPath=" + file.getFullPathName().replace (" ", "%20") + "\n")) << entry;
    // Only the date part is checked, since the time of deletion is not known to the test.
    EXPECT_TRUE (entry.contains ("\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d"))) << entry;

    // The bank version has not changed, so this start writes nothing back.
    processor = std::make_unique<RuvidedorAudioProcessor>();
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (manager().findPresetFiles().contains (file));
}

TEST_F (PresetManagerTest, SaveAndLoadBringBackEveryParameterAndBothProperties)
{
    moveEveryParameter();
    setPresetProperties ("Before", true);
    const auto saved = parameterValues();
    const auto file = presetFolder().getChildFile ("My Sound.rcp");

    std::optional<bool> reported;
    // With a file given, the callback runs before savePresetInternal returns.
    manager().savePresetInternal (nullptr, file, [&] (bool ok)
        { reported = ok; });

    // std::optional compares empty against a value as unequal, so a callback that never ran fails
    // here too.
    ASSERT_EQ (reported, std::optional<bool> (true));
    EXPECT_EQ (currentName(), "My Sound");
    EXPECT_FALSE (isModified());
    // The file holds the state after the save set the name to My Sound and cleared the flag, so
    // loading it later restores both.
    EXPECT_EQ (fileBytes (file), stateBytesOf (*processor));

    resetEveryParameter();
    setPresetProperties ("Other", true);
    // Without this precondition a load that did nothing would still pass the value check.
    ASSERT_FALSE (sameValues (parameterValues(), saved));

    manager().presetFiles = { file };
    EXPECT_TRUE (manager().loadPresetAt (0));

    EXPECT_TRUE (sameValues (parameterValues(), saved));
    EXPECT_EQ (currentName(), "My Sound");
    EXPECT_FALSE (isModified());
    // An existing file loads without opening any dialog.
    EXPECT_TRUE (dialogs->calls.empty());
}

TEST_F (PresetManagerTest, StoredNameSurvivesARenameOutsideTheProgram)
{
    const auto file = presetFolder().getChildFile ("My Sound.rcp");
    manager().savePresetInternal (nullptr, file);
    const auto renamed = presetFolder().getChildFile ("Renamed.rcp");
    ASSERT_TRUE (file.moveFileTo (renamed));

    setPresetProperties ("Other", true);
    manager().presetFiles = { renamed };
    ASSERT_TRUE (manager().loadPresetAt (0));

    // The name comes from the property stored in the file, not from the renamed file's name.
    EXPECT_EQ (currentName(), "My Sound");
    EXPECT_FALSE (isModified());
}

TEST_F (PresetManagerTest, SavingOverALongerFileLeavesNoTailAndNoTemporaryFile)
{
    const auto file = presetFolder().getChildFile ("Long.rcp");
    // 64 KiB of x is far longer than the state, so any tail left after the save would show in the
    // byte comparison.
    juce::MemoryBlock longContent (64 * 1024);
    longContent.fillWith ('x');
    writeBytes (file, longContent);

    manager().savePresetInternal (nullptr, file);

    EXPECT_EQ (fileBytes (file), stateBytesOf (*processor));
    // The list includes the bank record and the Factory folder from the first start; a temporary
    // file left by the save would show up as an extra name.
    EXPECT_EQ (namesIn (presetFolder()), juce::StringArray (".factory-bank", "Default.rcp", "Factory", "Long.rcp"));
}

//==============================================================================
TEST_F (PresetManagerTest, SaveDialogProposesTheFirstFreeNewPresetName)
{
    struct Case
    {
        juce::StringArray existing;
        const char* proposed;
    };

    // Files from earlier cases stay, so each case adds to the folder; names are numbered from (2)
    // upward and the first free one is proposed.
    const Case cases[] = {
        { {}, "New Preset.rcp" },
        { { "New Preset.rcp" }, "New Preset (2).rcp" },
        { { "New Preset.rcp", "New Preset (2).rcp" }, "New Preset (3).rcp" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.proposed);

        for (const auto& name : c.existing)
            ASSERT_TRUE (presetFolder().getChildFile (name).create());

        dialogs->calls.clear();
        // An empty file makes the manager ask where to save.
        manager().savePresetInternal (nullptr, {});

        ASSERT_EQ (dialogs->calls.size(), 1u);
        const auto& call = dialogs->calls.front();
        EXPECT_TRUE (call.isSave);
        EXPECT_EQ (call.request.title, "Choose output file location...");
        EXPECT_EQ (call.request.filters, "*.rcp");
        EXPECT_EQ (call.request.initialFileOrFolder, presetFolder().getChildFile (c.proposed));

        // Dismissing closes the request so the next case starts with no dialog pending.
        dialogs->answer ({});
    }
}

TEST_F (PresetManagerTest, SaveDialogAnswerWritesTheChosenFile)
{
    setPresetProperties ("Before", true);
    std::optional<bool> reported;
    // With no file given the result waits for the dialog's answer.
    manager().savePresetInternal (nullptr, {}, [&] (bool ok)
        { reported = ok; });

    // Nothing happens until the dialog answers.
    EXPECT_FALSE (reported.has_value());
    EXPECT_EQ (currentName(), "Before");

    const auto chosen = presetFolder().getChildFile ("Pads/Warm.rcp");
    ASSERT_TRUE (chosen.getParentDirectory().createDirectory());
    dialogs->answer (chosen);

    EXPECT_EQ (reported, std::optional<bool> (true));
    // The name is the chosen file's name without extension, even in a sub-folder.
    EXPECT_EQ (currentName(), "Warm");
    EXPECT_FALSE (isModified());
    EXPECT_EQ (fileBytes (chosen), stateBytesOf (*processor));
}

TEST_F (PresetManagerTest, DismissedSaveDialogChangesNothing)
{
    moveEveryParameter();
    setPresetProperties ("Keep", true);
    const auto before = stateBytesOf (*processor);
    const auto filesBefore = namesIn (presetFolder());

    PropertyChangeCounter counter;
    state().addListener (&counter);

    std::optional<bool> reported;
    manager().savePresetInternal (nullptr, {}, [&] (bool ok)
        { reported = ok; });
    dialogs->answer ({});

    state().removeListener (&counter);
    // Dismissing sends no property change at all, not even one that sets the same value.
    EXPECT_EQ (counter.count, 0);
    EXPECT_EQ (reported, std::optional<bool> (false));
    EXPECT_EQ (currentName(), "Keep");
    EXPECT_TRUE (isModified());
    EXPECT_EQ (stateBytesOf (*processor), before);
    EXPECT_EQ (namesIn (presetFolder()), filesBefore);
}

TEST_F (PresetManagerTest, SaveTellsEveryListenerExceptTheExcludedOne)
{
    PropertyChangeCounter excluded, other;
    state().addListener (&excluded);
    state().addListener (&other);
    // Before and true differ from what the save writes, so both properties really change and each
    // sends one notification.
    setPresetProperties ("Before", true);
    // Clears the notifications caused by setting the properties above.
    excluded.count = other.count = 0;

    manager().savePresetInternal (&excluded, presetFolder().getChildFile ("Quiet.rcp"));

    EXPECT_EQ (excluded.count, 0);
    // Two notifications: the name becomes Quiet and the modified flag false.
    EXPECT_EQ (other.count, 2);
    state().removeListener (&excluded);
    state().removeListener (&other);
}

//==============================================================================
TEST_F (PresetManagerTest, DeleteRemovesTheFileAndClearsTheName)
{
    const auto file = presetFolder().getChildFile ("Gone.rcp");
    manager().savePresetInternal (nullptr, file);
    setPresetProperties ("Gone", true);
    // The list is set by hand so index 1 is the file to delete.
    manager().presetFiles = { presetFolder().getChildFile ("Default.rcp"), file };

    EXPECT_TRUE (manager().deletePresetAt (1));

    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (presetFolder().getChildFile ("Default.rcp").existsAsFile());
    // The name is cleared and the flag dropped, but no preset is loaded in its place.
    EXPECT_EQ (currentName(), "");
    EXPECT_FALSE (isModified());
}

TEST_F (PresetManagerTest, DeleteWithNoSelectionOrAVanishedFileTouchesNothing)
{
    const auto vanished = presetFolder().getChildFile ("Vanished.rcp");
    manager().presetFiles = { presetFolder().getChildFile ("Default.rcp"), vanished };
    setPresetProperties ("Keep", true);

    PropertyChangeCounter counter;
    state().addListener (&counter);

    // -1, 2 and 1000 fall outside the two-entry list, and 1 names a file that does not exist; each
    // returns false.
    for (const auto index : { -1, 2, 1000, 1 })
    {
        SCOPED_TRACE (index);
        EXPECT_FALSE (manager().deletePresetAt (index));
    }

    state().removeListener (&counter);
    EXPECT_EQ (counter.count, 0);
    EXPECT_EQ (currentName(), "Keep");
    EXPECT_TRUE (isModified());
    EXPECT_TRUE (presetFolder().getChildFile ("Default.rcp").existsAsFile());
}

//==============================================================================
TEST_F (PresetManagerTest, NoSelectionLoadsNothingAndAsksNothing)
{
    const auto before = stateBytesOf (*processor);
    std::optional<bool> reported;

    // -1 stands for no selection; the callback still runs, at once, with false.
    EXPECT_FALSE (manager().loadPresetAt (-1, [&] (bool ok)
        { reported = ok; }));

    EXPECT_EQ (reported, std::optional<bool> (false));
    EXPECT_TRUE (dialogs->calls.empty());
    EXPECT_EQ (stateBytesOf (*processor), before);
}

TEST_F (PresetManagerTest, MissingFileAsksForAPresetInThePresetFolder)
{
    // A preset to pick in the dialog, saved with other values than the current ones.
    moveEveryParameter();
    const auto picked = presetFolder().getChildFile ("Picked.rcp");
    manager().savePresetInternal (nullptr, picked);
    const auto pickedValues = parameterValues();
    resetEveryParameter();
    setPresetProperties ("Other", true);

    for (const auto dismiss : { true, false })
    {
        SCOPED_TRACE (dismiss ? "dismissed" : "answered");
        dialogs->calls.clear();
        // The list is set again each round so the dialog is asked for a missing file both times.
        manager().presetFiles = { presetFolder().getChildFile ("Removed.rcp") };

        std::optional<bool> reported;
        // The call returns false at once; the real result only arrives in the callback after the
        // dialog answers.
        EXPECT_FALSE (manager().loadPresetAt (0, [&] (bool ok)
            { reported = ok; }));

        ASSERT_EQ (dialogs->calls.size(), 1u);
        const auto& call = dialogs->calls.front();
        EXPECT_FALSE (call.isSave);
        EXPECT_EQ (call.request.title, "Choose preset...");
        EXPECT_EQ (call.request.filters, "*.rcp");
        // The open dialog starts in the preset folder itself, not at a file in it.
        EXPECT_EQ (call.request.initialFileOrFolder, presetFolder());
        EXPECT_FALSE (reported.has_value());

        // An empty File stands for a dismissed dialog.
        dialogs->answer (dismiss ? juce::File() : picked);

        EXPECT_EQ (reported, std::optional<bool> (! dismiss));
        EXPECT_EQ (currentName(), dismiss ? "Other" : "Picked");
        EXPECT_EQ (sameValues (parameterValues(), pickedValues), ! dismiss);
    }
}

TEST_F (PresetManagerTest, FileThatHoldsNoWholeStateChangesNothing)
{
    moveEveryParameter();
    setPresetProperties ("Keep", true);
    const auto before = stateBytesOf (*processor);

    const auto truncated = [&]
    {
        // The first half of a valid state: it starts like a preset but ends too early.
        juce::MemoryBlock half (before);
        half.setSize (before.getSize() / 2);
        return half;
    }();

    juce::MemoryBlock random (600);
    // A fixed seed gives the same 600 bytes every run.
    juce::Random generator (7);

    for (size_t i = 0; i < random.getSize(); ++i)
        random[i] = static_cast<char> (generator.nextInt (256));

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", {} },
        { "text", juce::MemoryBlock ("this is not a preset\n", 21) },
        { "truncated", truncated },
        { "random bytes", random },
    };

    for (const auto& [name, content] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = presetFolder().getChildFile (juce::String (name) + ".rcp");
        writeBytes (file, content);
        manager().presetFiles = { file };

        // The result is ignored; only the unchanged state, name and flag matter.
        manager().loadPresetAt (0);

        EXPECT_EQ (stateBytesOf (*processor), before);
        EXPECT_EQ (currentName(), "Keep");
        EXPECT_TRUE (isModified());
    }
}

TEST_F (PresetManagerTest, NonFiniteValueInAPresetNeverReachesTheSignalChain)
{
    // NaN, plus and minus infinity are stored as doubles, the type ValueTree properties hold here.
    constexpr auto inf = std::numeric_limits<double>::infinity();

    for (const auto bad : { std::numeric_limits<double>::quiet_NaN(), inf, -inf })
    {
        SCOPED_TRACE (bad);
        resetEveryParameter();

        // A saved preset with one valid change (bit depth 8) and a drive and output gain that are
        // not numbers.
        auto tree = treeOf (stateBytesOf (*processor));
        tree.setProperty ("Current_Selected_Preset", "Broken", nullptr);
        // One valid change, so the test can see that the load went ahead while only the broken
        // values were replaced.
        tree.getChildWithProperty ("id", "bitrateKnob").setProperty ("value", 8.0, nullptr);
        tree.getChildWithProperty ("id", "driveKnob").setProperty ("value", bad, nullptr);
        tree.getChildWithProperty ("id", "outputGainKnob").setProperty ("value", bad, nullptr);
        const auto file = presetFolder().getChildFile ("Broken.rcp");
        writeBytes (file, bytesOf (tree));
        manager().presetFiles = { file };

        ASSERT_TRUE (manager().loadPresetAt (0));

        EXPECT_EQ (rawValue ("bitrateKnob"), 8.0f);
        EXPECT_EQ (currentName(), "Broken");
        // Both non-finite values end up as 0 in the raw value.
        EXPECT_EQ (rawValue ("driveKnob"), 0.0f);
        EXPECT_EQ (rawValue ("outputGainKnob"), 0.0f);

        // A block of audio through the loaded state shows no non-finite value reaches the output.
        processor->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * static_cast<float> (i)));

        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "channel " << ch << " sample " << i;
    }
}

//==============================================================================
TEST (PresetFolder, DocumentsFolderKeepsItsPermissions)
{
    // A mask of 022 gives new folders 0755, the mode expected below; the old mask is put back at
    // the end.
    const auto previousMask = ::umask (022);

    // Two restrictive modes, so the check shows the documents folder keeps whatever mode it had.
    for (const mode_t mode : { mode_t (0700), mode_t (0750) })
    {
        SCOPED_TRACE (mode);
        ScopedTemporaryHome home;
        const auto documents = home.getDocumentsFolder();
        ASSERT_TRUE (documents.createDirectory());
        ASSERT_EQ (::chmod (documents.getFullPathName().toRawUTF8(), mode), 0);

        {
            // Constructing the processor creates the preset folders; the inner scope destroys it
            // before the checks.
            RuvidedorAudioProcessor processor;
        }

        EXPECT_EQ (permissionsOf (documents), mode);

        // The folders made for presets get the usual permissions: nobody else may write there.
        const auto presetFolder = documents.getChildFile ("Corvane/Presets/Vantrel3");
        ASSERT_TRUE (presetFolder.getChildFile ("Default.rcp").existsAsFile());

        // Walks up from the preset folder to, but not including, documents: Vantrel3, Presets and
        // Corvane.
        for (auto folder = presetFolder; folder != documents; folder = folder.getParentDirectory())
            EXPECT_EQ (permissionsOf (folder), mode_t (0755)) << folder.getFullPathName();
    }

    ::umask (previousMask);
}

//==============================================================================
// Saving where the bytes cannot be stored. These tests run as root, which ignores permission
// bits, so an unwritable place is made the way it also stops root: a read-only mount, a full
// file system, an immutable file (chattr +i), a path through a plain file. Mounts are made in a
// mount namespace of this process's own, so nothing shows outside the test even if it crashes.
// Where the process may not do that, the case is skipped, not faked.
enum class Unwritable
{
    // A tmpfs remounted read-only after the old preset is written into it.
    readOnlyFileSystem,
    fullFileSystem,
    // A tmpfs with one 4096-byte page left, smaller than the two-page state.
    nearlyFullFileSystem,
    // The target file carries the immutable flag, which also stops root.
    immutableTarget,
    // The target's parent path is a plain file, so neither the file nor a temporary beside it can
    // be created.
    parentIsAFile
};

class PresetSaveFailureTest : public PresetManagerTest
    , public ::testing::WithParamInterface<Unwritable>
{
protected:
    // Runs before the base class destroys the temporary home, so the flag is cleared and the mount
    // detached while the home can still be removed.
    ~PresetSaveFailureTest() override
    {
        if (immutableFile != juce::File())
            setImmutable (immutableFile, false);

        if (mountPoint != juce::File())
            ::umount2 (mountPoint.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    /** Makes the place to save into; returns why it could not, or nothing. */
    std::optional<std::string> makeUnwritableTarget (const juce::MemoryBlock& oldBytes)
    {
        const auto folder = home.getFolder().getChildFile ("Unwritable");

        switch (GetParam())
        {
            case Unwritable::readOnlyFileSystem:
                if (auto failure = mountTmpfsHolding (folder, oldBytes))
                    return failure;

                // The remount happens after the old preset is written, so it can still be read but
                // not replaced.
                if (::mount (nullptr, folder.getFullPathName().toRawUTF8(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                    return std::string ("remount read-only: ") + std::strerror (errno);

                return {};

            case Unwritable::fullFileSystem:
                if (auto failure = mountTmpfsHolding (folder, oldBytes))
                    return failure;

                return fillLeaving (folder, 0);

            case Unwritable::nearlyFullFileSystem:
                // One page left: the write stops part-way without reporting an error, so only a
                // check of what was written can tell.
                if (auto failure = mountTmpfsHolding (folder, oldBytes))
                    return failure;

                // 4096 bytes left, so a two-page preset cannot fit.
                return fillLeaving (folder, 4096);

            case Unwritable::immutableTarget:
                // The immutable case uses the home's own file system, with no mount.
                target = folder.getChildFile ("Old.rcp");
                writeBytes (target, oldBytes);

                if (! setImmutable (target, true))
                    return std::string ("chattr +i: ") + std::strerror (errno);

                // Remembered so the destructor clears the flag; until then the file cannot be
                // removed.
                immutableFile = target;
                return {};

            case Unwritable::parentIsAFile:
                // plain is a regular file holding the old bytes; nothing exists at plain/Old.rcp.
                writeBytes (folder.getChildFile ("plain"), oldBytes);
                target = folder.getChildFile ("plain/Old.rcp");
                return {};
        }

        // Reached only for a value outside the enum.
        return std::string ("unknown case");
    }

    // Set by makeUnwritableTarget, it is the file the test saves over.
    juce::File target;

private:
    /** Mounts a small tmpfs on folder and writes the old preset, target, into it. */
    std::optional<std::string> mountTmpfsHolding (const juce::File& folder, const juce::MemoryBlock& oldBytes)
    {
        // A namespace of our own for the calling thread (the test's), made once per process.
        static const int namespaceError = []
        {
            // unshare gives the caller a mount namespace of its own, and MS_REC|MS_PRIVATE stops
            // later mounts from propagating out; the static makes this run once per process.
            if (::unshare (CLONE_NEWNS) != 0 || ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return errno;

            return 0;
        }();

        // The errno from the single attempt is kept, so each later case reports the same reason
        // and is skipped.
        if (namespaceError != 0)
            return std::string ("private mount namespace: ") + std::strerror (namespaceError);

        folder.createDirectory();

        // 64 KiB keeps the tmpfs small, so filling it takes few writes.
        if (::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k") != 0)
            return std::string ("mount tmpfs: ") + std::strerror (errno);

        mountPoint = folder;
        target = folder.getChildFile ("Old.rcp");
        writeBytes (target, oldBytes);
        return {};
    }

    /** Fills the file system of folder up to the last bytesLeft bytes. */
    static std::optional<std::string> fillLeaving (const juce::File& folder, off_t bytesLeft)
    {
        const auto filler = folder.getChildFile ("filler");
        const auto fd = ::open (filler.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0644);

        if (fd < 0)
            return std::string ("open: ") + std::strerror (errno);

        const char page[4096] {};

        // Writes zero pages until write returns 0 or fails, normally with no space left.
        while (::write (fd, page, sizeof (page)) > 0)
        {
        }

        // Shrinking the filler by bytesLeft frees exactly that much, e.g. one page for 4096.
        const auto freed = ::ftruncate (fd, static_cast<off_t> (filler.getSize()) - bytesLeft) == 0;
        ::close (fd);

        struct statvfs info
        {
        };

        // Free space must equal bytesLeft exactly; anything else makes the case skip rather than
        // test a different amount of room.
        if (! freed || ::statvfs (folder.getFullPathName().toRawUTF8(), &info) != 0
            || info.f_bavail * info.f_frsize != static_cast<unsigned long> (bytesLeft))
            return std::string ("could not fill the file system up to the last ") + std::to_string (bytesLeft) + " bytes";

        return {};
    }

    static bool setImmutable (const juce::File& file, bool immutable)
    {
        // Read-only access is enough to read and set inode flags.
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);

        if (fd < 0)
            return false;

        int flags = 0;
        auto ok = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;

        if (ok)
        {
            // Only the immutable bit changes; the file's other flags are written back as read.
            flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        }

        // errno is saved across close so the caller's strerror reports the ioctl failure.
        const auto error = errno;
        ::close (fd);
        errno = error;
        return ok;
    }

    // An empty File means there is nothing to undo.
    juce::File mountPoint, immutableFile;
};

TEST_P (PresetSaveFailureTest, KeepsTheOldFileAndTheCurrentName)
{
    // A long note (kept in the state like any property) makes the preset span two pages.
    state().setProperty ("Notes", juce::String::repeatedString ("tape ", 1500), nullptr);
    setPresetProperties ("Old", false);
    const auto oldBytes = stateBytesOf (*processor);

    // An environment that cannot build the place skips the case.
    if (const auto failure = makeUnwritableTarget (oldBytes))
        GTEST_SKIP() << "cannot make this place unwritable here: " << *failure;

    const auto folder = target.getParentDirectory();
    // Taken after the place is made, so any entry added later comes from the save.
    const auto entriesBefore = namesIn (folder);
    moveEveryParameter();
    // The state now differs from the old file, so an overwrite would show in the bytes.
    setPresetProperties ("Keep", true);
    const auto stateBefore = stateBytesOf (*processor);

    std::optional<bool> reported;
    manager().savePresetInternal (nullptr, target, [&] (bool ok)
        { reported = ok; });

    EXPECT_EQ (reported, std::optional<bool> (false));
    EXPECT_EQ (currentName(), "Keep");
    EXPECT_TRUE (isModified());
    // A failed save leaves the name, the flag and the whole state as they were.
    EXPECT_EQ (stateBytesOf (*processor), stateBefore);

    // There the target never existed; in every other case the old preset must still be readable
    // and unchanged.
    if (GetParam() == Unwritable::parentIsAFile)
        EXPECT_FALSE (target.exists());
    else
        EXPECT_EQ (fileBytes (target), oldBytes);

    // No half-written temporary file is left beside it.
    EXPECT_EQ (namesIn (folder), entriesBefore);
}

INSTANTIATE_TEST_SUITE_P (Places,
    PresetSaveFailureTest,
    ::testing::Values (Unwritable::readOnlyFileSystem,
        Unwritable::fullFileSystem,
        Unwritable::nearlyFullFileSystem,
        Unwritable::immutableTarget,
        Unwritable::parentIsAFile),
    [] (const ::testing::TestParamInfo<Unwritable>& paramInfo) -> std::string
    {
        // gtest uses these names as test-name suffixes, so each must be letters only.
        switch (paramInfo.param)
        {
            case Unwritable::readOnlyFileSystem:
                return "ReadOnlyFileSystem";
            case Unwritable::fullFileSystem:
                return "FullFileSystem";
            case Unwritable::nearlyFullFileSystem:
                return "NearlyFullFileSystem";
            case Unwritable::immutableTarget:
                return "ImmutableTarget";
            case Unwritable::parentIsAFile:
                return "ParentIsAFile";
        }

        // Reached only for a value outside the enum.
        return "Unknown";
    });
