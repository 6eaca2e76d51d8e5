// SPDX-License-Identifier: GPL-3.0-or-later
// Preset files under file-system faults the preset manager's own tests leave out: a preset folder
// whose permission bits forbid writing, a preset file nobody may read, and huge garbage files.
// Whatever happens, no preset may be lost and neither the files nor the state may change.
//
// The tests run as root, which passes permission checks through two capabilities; the folder and
// file cases drop those from the test's thread (ScopedPermissionChecks) so the bits really apply.
#include "helpers/ProcessorHelpers.h"
#include "helpers/ScopedPermissionChecks.h"
#include "helpers/ScopedTemporaryHome.h"
#include "helpers/ScriptedPresetFileDialogs.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using FileContents = std::map<juce::String, juce::MemoryBlock>;

    class PresetFaultTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            processor = std::make_unique<RuvidedorAudioProcessor>();
            auto scripted = std::make_unique<ScriptedPresetFileDialogs>();
            dialogs = scripted.get();
            manager().setFileDialogs (std::move (scripted));

            // A user preset with values of its own, then a current state that differs from it.
            testhelpers::setParameter (*processor, "driveKnob", 1.5f);
            testhelpers::setParameter (*processor, "typeCbutton", 1.0f);
            ASSERT_TRUE (save (folder().getChildFile ("Mine.rcp")));
            testhelpers::setParameter (*processor, "mixGainKnob", 40.0f);
        }

        void TearDown() override
        {
            // Whatever a test locked, the temporary home must be removable again.
            ::chmod (folder().getFullPathName().toRawUTF8(), 0755);
        }

        ProcessorPresetManager& manager()
        {
            return *processor->presetManager;
        }

        juce::File folder()
        {
            return manager().presetFolder;
        }

        bool save (const juce::File& file)
        {
            std::optional<bool> saved;
            manager().savePresetInternal (nullptr, file, [&] (bool ok)
                { saved = ok; });
            return saved.value_or (false);
        }

        juce::MemoryBlock state()
        {
            juce::MemoryBlock block;
            processor->getStateInformation (block);
            return block;
        }

        FileContents contents()
        {
            FileContents result;

            for (const auto& entry : juce::RangedDirectoryIterator (folder(), true, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
            {
                juce::MemoryBlock bytes;
                entry.getFile().loadFileAsData (bytes);
                result[entry.getFile().getRelativePathFrom (folder())] = bytes;
            }

            return result;
        }

        ScopedTemporaryHome home;
        std::unique_ptr<RuvidedorAudioProcessor> processor;
        ScriptedPresetFileDialogs* dialogs = nullptr;
    };
} // namespace

TEST_F (PresetFaultTest, ReadOnlyFolderKeepsEveryPresetAndTheState)
{
    const auto filesBefore = contents();
    const auto stateBefore = state();
    ASSERT_EQ (::chmod (folder().getFullPathName().toRawUTF8(), 0555), 0);

    {
        ScopedPermissionChecks checks;
        ASSERT_TRUE (checks.isActive());
        ASSERT_FALSE (folder().getChildFile ("probe").create().wasOk()) << "the folder is still writable";

        EXPECT_FALSE (save (folder().getChildFile ("Mine.rcp")));
        EXPECT_FALSE (save (folder().getChildFile ("New.rcp")));
    }

    ASSERT_EQ (::chmod (folder().getFullPathName().toRawUTF8(), 0755), 0);
    EXPECT_EQ (contents(), filesBefore);
    EXPECT_EQ (state(), stateBefore);
}

TEST_F (PresetFaultTest, UnreadableFileLoadsNothing)
{
    const auto locked = folder().getChildFile ("Mine.rcp");
    manager().presetFiles = { locked };
    const auto stateBefore = state();
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);

    {
        ScopedPermissionChecks checks;
        ASSERT_TRUE (checks.isActive());
        ASSERT_FALSE (juce::FileInputStream (locked).openedOk()) << "the file is still readable";

        EXPECT_FALSE (manager().loadPresetAt (0));
    }

    EXPECT_TRUE (dialogs->calls.empty()) << "an existing file needs no dialog";
    EXPECT_EQ (state(), stateBefore);

    // The same file loads once it may be read: the fault, not the file, stopped it.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_TRUE (manager().loadPresetAt (0));
    EXPECT_NE (state(), stateBefore);
}

TEST_F (PresetFaultTest, HugeGarbageFilesLoadNothing)
{
    const auto stateBefore = state();

    // Random bytes far larger than any state, and a sparse file beyond a 32-bit size.
    const auto garbage = folder().getChildFile ("Garbage.rcp");
    {
        juce::FileOutputStream stream (garbage);
        ASSERT_TRUE (stream.openedOk());
        juce::Random random (11);
        juce::HeapBlock<juce::uint32> chunk (1 << 16);

        for (int i = 0; i < 128; ++i)
        {
            for (int j = 0; j < (1 << 16); ++j)
                chunk[j] = static_cast<juce::uint32> (random.nextInt());

            ASSERT_TRUE (stream.write (chunk, sizeof (juce::uint32) << 16));
        }
    }

    const auto sparse = folder().getChildFile ("Sparse.rcp");
    ASSERT_TRUE (sparse.create().wasOk());
    ASSERT_EQ (::truncate (sparse.getFullPathName().toRawUTF8(), 3ll << 30), 0);

    for (const auto& file : { garbage, sparse })
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        manager().presetFiles = { file };
        manager().loadPresetAt (0);
        EXPECT_EQ (state(), stateBefore);
    }

    EXPECT_TRUE (dialogs->calls.empty());
    EXPECT_TRUE (sparse.deleteFile());
    EXPECT_TRUE (garbage.deleteFile());

    // The user's preset is still there, whole: loading it gives its own values back.
    manager().presetFiles = { folder().getChildFile ("Mine.rcp") };
    EXPECT_TRUE (manager().loadPresetAt (0));
    EXPECT_FLOAT_EQ (testhelpers::rawValue (*processor, "driveKnob"), 1.5f);
}
