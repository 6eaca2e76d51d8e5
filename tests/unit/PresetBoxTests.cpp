// SPDX-License-Identifier: GPL-3.0-or-later
// The preset list on real preset files in a temporary HOME: the menu built from the folder tree,
// the texts it shows, the modified mark, the preset row's actions and a host's restore while the
// list is open.
#include "editor/PresetBox.h"
#include "editor/PresetLookAndFeel.h"
#include "editor/RuvidedorAudioProcessorEditor.h"
#include "helpers/EditorTestHelpers.h"
#include "helpers/ProcessorHelpers.h"
#include "helpers/ScriptedPresetFileDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using testhelpers::setParameter;

namespace
{
    class PresetBoxTest : public ::testing::Test
    {
    protected:
        PresetBoxTest()
        {
            auto dialogsToUse = std::make_unique<ScriptedPresetFileDialogs>();
            dialogs = dialogsToUse.get();
            manager().setFileDialogs (std::move (dialogsToUse));

            // Only the presets a test writes: nothing the processor put there itself.
            folder().deleteRecursively();
            folder().createDirectory();
        }

        ProcessorPresetManager& manager()
        {
            return *processor.presetManager;
        }

        const juce::File& folder()
        {
            return manager().presetFolder;
        }

        /** Saves the current state as `relativePath` (its name is the file's name). */
        juce::File savePreset (const juce::String& relativePath)
        {
            const auto file = folder().getChildFile (relativePath);
            file.getParentDirectory().createDirectory();
            manager().savePresetInternal (nullptr, file);
            return file;
        }

        /** A state with the lpfKnob at `cutoff`, saved as `relativePath`. */
        juce::File savePresetWithCutoff (const juce::String& relativePath, float cutoff)
        {
            setParameter (processor, "lpfKnob", cutoff);
            processor.parameters->copyState(); // writes the parameter into the state tree
            return savePreset (relativePath);
        }

        void setCurrent (const juce::String& name, bool modified)
        {
            processor.parameters->state.setProperty (manager().currentPresetId, name, nullptr);
            processor.parameters->state.setProperty (manager().presetModifiedId, modified, nullptr);
        }

        juce::String currentName()
        {
            return processor.parameters->state.getProperty (manager().currentPresetId).toString();
        }

        bool isModified()
        {
            return processor.parameters->state.getProperty (manager().presetModifiedId);
        }

        ScopedEditorHome home;
        RuvidedorAudioProcessor processor;
        ScriptedPresetFileDialogs* dialogs = nullptr;
    };

    /** The top level of a menu as text: sub-menus as "name/", items as "text=id". */
    juce::StringArray describe (const juce::PopupMenu& menu)
    {
        juce::StringArray entries;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            entries.add (item.subMenu != nullptr ? item.text + "/" : item.text + "=" + juce::String (item.itemID));
        }

        return entries;
    }

    juce::StringArray namesOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;

        for (const auto& file : files)
            names.add (file.getFileName());

        return names;
    }
} // namespace

// Sub-folders come first as sub-menus, then the folder's presets sorted without regard to case;
// items are numbered depth first and presetFiles holds them in the same order.
TEST_F (PresetBoxTest, MenuMirrorsTheFolderTree)
{
    for (const auto* name : { "b.rcp", "A.rcp", "c.rcp", "Pads/x.rcp", "notes.txt", "Pads.old/y.txt" })
        ASSERT_TRUE (folder().getChildFile (name).create().wasOk());
    folder().getChildFile ("Empty").createDirectory();

    PresetBox box (manager());

    auto root = describe (*box.getRootMenu());
    ASSERT_EQ (root.size(), 6) << root.joinIntoString (", ");

    // The three folders in listing order (not sorted), then the files.
    auto folders = juce::StringArray (root.begin(), 3);
    folders.sort (false);
    EXPECT_EQ (folders, juce::StringArray ({ "Empty/", "Pads/", "Pads/" })) << "Pads.old is shown without its extension";
    EXPECT_EQ (juce::StringArray (root.begin() + 3, 3), juce::StringArray ({ "A=2", "b=3", "c=4" }));

    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        if (it.getItem().subMenu != nullptr)
        {
            const auto entries = describe (*it.getItem().subMenu);
            EXPECT_TRUE (entries.isEmpty() || entries == juce::StringArray ({ "x=1" })) << entries.joinIntoString (", ");
        }

    EXPECT_EQ (namesOf (manager().presetFiles), juce::StringArray ({ "x.rcp", "A.rcp", "b.rcp", "c.rcp" }));
    EXPECT_EQ (box.getNumItems(), 4);

    for (int i = 0; i < box.getNumItems(); ++i)
        EXPECT_EQ (box.getItemText (i), manager().presetFiles[i].getFileNameWithoutExtension());
}

// The extension test ignores case; a folder named like a preset is listed as one.
TEST_F (PresetBoxTest, ExtensionIgnoresCase)
{
    ASSERT_TRUE (folder().getChildFile ("B.RCP").create().wasOk());
    ASSERT_TRUE (folder().getChildFile ("a.rcp").create().wasOk());
    ASSERT_TRUE (folder().getChildFile ("c.Rcp").createDirectory().wasOk());

    PresetBox box (manager());
    EXPECT_EQ (describe (*box.getRootMenu()), juce::StringArray ({ "a=1", "B=2", "c=3" }));
}

// The box shows the current name, with an asterisk and no selection while it is modified, and
// follows every change of the two properties at once, not only at the next refresh.
TEST_F (PresetBoxTest, ShowsTheCurrentPresetAndTheModifiedMark)
{
    for (const auto* name : { "A.rcp", "B.rcp" })
        ASSERT_TRUE (folder().getChildFile (name).create().wasOk());

    PresetBox box (manager());

    const struct
    {
        const char* name;
        bool modified;
        const char* text;
        int selectedId;
    } cases[] = {
        { "A", false, "A", 1 },
        { "A", true, "A*", 0 },
        { "B", false, "B", 2 },
        { "Elsewhere", false, "Elsewhere", 0 },
        { "Elsewhere", true, "*", 0 },
        { "", true, "*", 0 },
        { "", false, "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.modified ? " modified" : ""));
        setCurrent (c.name, c.modified);
        EXPECT_EQ (box.getText(), c.text);
        EXPECT_EQ (box.getSelectedId(), c.selectedId);

        box.refreshMenu();
        EXPECT_EQ (box.getText(), c.text);
        EXPECT_EQ (box.getSelectedId(), c.selectedId);
    }

    EXPECT_EQ (box.getTextWhenNothingSelected(), "No Preset Selected");
    EXPECT_EQ (box.getTextWhenNoChoicesAvailable(), "No Presets In Directory");
}

// Moving a parameter marks the preset modified as soon as the value reaches the state tree, and
// the box shows the asterisk then; saving drops it. Nothing is marked once the box is gone.
TEST_F (PresetBoxTest, AParameterChangeShowsTheAsteriskAtOnceAndSavingDropsIt)
{
    savePreset ("A.rcp");

    {
        PresetBox box (manager());
        EXPECT_EQ (box.getText(), "A");

        setParameter (processor, "driveKnob", 1.0f);
        processor.parameters->copyState();
        EXPECT_TRUE (isModified());
        EXPECT_EQ (box.getText(), "A*");

        box.savePreset();
        ASSERT_EQ (dialogs->calls.size(), 1u);
        dialogs->answer (folder().getChildFile ("Driven.rcp"));

        EXPECT_FALSE (isModified());
        EXPECT_EQ (box.getText(), "Driven");
        EXPECT_EQ (box.getItemText (box.getSelectedItemIndex()), "Driven");
    }

    setParameter (processor, "driveKnob", 0.5f);
    processor.parameters->copyState();
    EXPECT_FALSE (isModified());
}

// Next and previous step through every item of every folder, wrap around at both ends, start
// from the current preset even while it shows as modified, and load what they reach.
TEST_F (PresetBoxTest, NextAndPreviousWrapAroundAndLoad)
{
    savePresetWithCutoff ("Pads/x.rcp", 1000.0f);
    savePresetWithCutoff ("A.rcp", 2000.0f);
    savePresetWithCutoff ("b.rcp", 3000.0f);

    PresetBox box (manager());

    const struct
    {
        const char* from; // nullptr: nothing selected
        bool modified;
        bool next;
        const char* reached;
        float cutoff;
    } cases[] = {
        { nullptr, false, true, "x", 1000.0f },
        { nullptr, false, false, "b", 3000.0f },
        { "x", false, false, "b", 3000.0f },
        { "b", false, true, "x", 1000.0f },
        { "x", false, true, "A", 2000.0f },
        { "A", true, true, "b", 3000.0f },
        { "A", true, false, "x", 1000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from != nullptr ? c.from : "none") + (c.next ? " next" : " previous"));
        setParameter (processor, "lpfKnob", 20000.0f);
        processor.parameters->copyState();
        setCurrent (c.from != nullptr ? c.from : "", c.modified);

        if (c.next)
            box.selectNextPreset();
        else
            box.selectPreviousPreset();

        testhelpers::pumpPending();
        EXPECT_EQ (box.getText(), c.reached);
        EXPECT_EQ (currentName(), c.reached);
        EXPECT_FALSE (isModified());
        EXPECT_NEAR (testhelpers::rawValue (processor, "lpfKnob"), c.cutoff, 0.1f);
    }
}

// With an empty folder both buttons leave the box without selection and load nothing.
TEST_F (PresetBoxTest, NextAndPreviousWithAnEmptyMenuLoadNothing)
{
    PresetBox box (manager());
    ASSERT_EQ (box.getNumItems(), 0);
    setCurrent ("Default", false);
    const auto before = processor.parameters->copyState();

    box.selectNextPreset();
    testhelpers::pumpPending();
    box.selectPreviousPreset();
    testhelpers::pumpPending();

    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_TRUE (processor.parameters->copyState().isEquivalentTo (before));
    EXPECT_TRUE (dialogs->calls.empty());
}

// Delete takes the current preset's file away into the desktop's trash (made when the user has
// none yet), leaves "No Preset Selected" and loads nothing; with nothing current it does nothing.
TEST_F (PresetBoxTest, DeleteLeavesNoPresetSelected)
{
    for (const auto withTrash : { false, true })
    {
        SCOPED_TRACE (withTrash ? "with a trash folder" : "without a trash folder");
        const auto trash = home.home.getFolder().getChildFile (".local/share/Trash/files");
        trash.getParentDirectory().deleteRecursively();

        if (withTrash)
            trash.createDirectory();

        const auto a = savePresetWithCutoff ("A.rcp", 2000.0f);
        const auto b = savePresetWithCutoff ("b.rcp", 3000.0f);

        PresetBox box (manager());
        setParameter (processor, "lpfKnob", 5000.0f);
        processor.parameters->copyState();
        EXPECT_EQ (box.getText(), "b*");

        box.deleteCurrentPreset();
        testhelpers::pumpPending();

        EXPECT_FALSE (b.exists());
        EXPECT_TRUE (a.existsAsFile());
        EXPECT_TRUE (trash.getChildFile ("b.rcp").existsAsFile());
        EXPECT_TRUE (trash.getSiblingFile ("info").getChildFile ("b.rcp.trashinfo").existsAsFile());
        EXPECT_EQ (box.getText(), "");
        EXPECT_EQ (box.getSelectedId(), 0);
        EXPECT_EQ (box.getNumItems(), 1);
        EXPECT_EQ (currentName(), "");
        EXPECT_FALSE (isModified());
        EXPECT_NEAR (testhelpers::rawValue (processor, "lpfKnob"), 5000.0f, 0.1f) << "the delete loaded a preset";

        box.deleteCurrentPreset();
        EXPECT_TRUE (a.existsAsFile());
        a.deleteFile();
    }
}

// Links are followed, but a link back into a folder the walk is inside is not entered again, and
// folders nested deeper than the limit are left out: the menu is built and stays finite.
TEST_F (PresetBoxTest, LinkLoopsAndDeepFoldersEndTheWalk)
{
    savePreset ("A.rcp");
    savePreset ("Pads/x.rcp");
    savePreset ("Keys/k.rcp");
    ASSERT_TRUE (folder().createSymbolicLink (folder().getChildFile ("Pads/loop"), true));
    ASSERT_TRUE (folder().getChildFile ("Pads").createSymbolicLink (folder().getChildFile ("Pads/self"), true));
    ASSERT_TRUE (folder().getChildFile ("Keys").createSymbolicLink (folder().getChildFile ("Pads/keys"), true));

    auto deep = folder().getChildFile ("Deep");
    for (int depth = 1; depth <= PresetBox::maximumFolderDepth + 2; ++depth)
    {
        deep = deep.getChildFile ("d" + juce::String (depth));
        ASSERT_TRUE (deep.getChildFile ("level" + juce::String (depth) + ".rcp").create().wasOk());
    }

    PresetBox box (manager());
    const auto names = namesOf (manager().presetFiles);

    auto count = [&names] (const juce::String& name)
    { return std::count (names.begin(), names.end(), name); };

    EXPECT_EQ (count ("A.rcp"), 1) << "the loop back to the preset folder was entered";
    EXPECT_EQ (count ("x.rcp"), 1) << "the link to its own folder was entered";
    EXPECT_EQ (count ("k.rcp"), 2) << "a link to a folder outside the walk's path is followed";
    EXPECT_TRUE (names.contains ("level" + juce::String (PresetBox::maximumFolderDepth - 1) + ".rcp"));
    EXPECT_FALSE (names.contains ("level" + juce::String (PresetBox::maximumFolderDepth + 2) + ".rcp"));
}

// A host restoring its project while the editor is open replaces the state tree: the box follows
// the new tree, shows the restored preset's name and marks it when a parameter moves.
TEST_F (PresetBoxTest, FollowsAHostRestoreWhileOpen)
{
    savePreset ("Default.rcp");
    juce::MemoryBlock restored;
    {
        RuvidedorAudioProcessor other;
        other.parameters->state.setProperty (other.presetManager->currentPresetId, "From The Project", nullptr);
        setParameter (other, "mixGainKnob", 40.0f);
        other.getStateInformation (restored);
    }

    RuvidedorAudioProcessorEditor editor (processor);
    auto& box = editor.getPresetBox();
    setCurrent ("Default", false);
    EXPECT_EQ (box.getText(), "Default");

    processor.setStateInformation (restored.getData(), static_cast<int> (restored.getSize()));
    EXPECT_EQ (box.getText(), "From The Project");
    EXPECT_EQ (box.getSelectedId(), 0);

    setParameter (processor, "driveKnob", 1.0f);
    processor.parameters->copyState();
    EXPECT_TRUE (isModified());
    EXPECT_EQ (box.getText(), "*");

    box.refreshMenu();
    EXPECT_EQ (box.getText(), "*");
}

namespace
{
    /** Pixels of an image whose colour is close to `colour`. */
    int pixelsNear (const juce::Image& image, juce::Colour colour)
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);

                if (std::abs (pixel.getRed() - colour.getRed()) < 40 && std::abs (pixel.getGreen() - colour.getGreen()) < 40
                    && std::abs (pixel.getBlue() - colour.getBlue()) < 40 && pixel.getAlpha() > 200)
                    ++count;
            }

        return count;
    }

    juce::Image drawMenuItem (PresetLookAndFeel& look, bool highlighted, juce::Colour askedFor)
    {
        juce::Image image (juce::Image::ARGB, 240, 40, true);
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, image.getWidth(), image.getHeight());
        look.drawPopupMenuItem (g, image.getBounds(), false, true, highlighted, false, false, "Warm Tape", {}, nullptr, &askedFor);
        return image;
    }
} // namespace

// The menu is black with square corners; an entry's text is orange-red whatever colour the menu
// asks for, and takes the highlight colours while highlighted.
TEST (PresetLook, MenuIsBlackWithOrangeRedEntries)
{
    PresetLookAndFeel look;
    const auto plain = drawMenuItem (look, false, juce::Colours::blue);

    // Square corners: even the corner pixels are (all but) fully covered.
    for (const auto corner : { juce::Point<int> (0, 0), { 239, 0 }, { 0, 39 }, { 239, 39 } })
    {
        const auto pixel = plain.getPixelAt (corner.x, corner.y);
        EXPECT_GE (pixel.getAlpha(), 0xf0) << corner.toString();
        EXPECT_EQ (pixel.getRed() + pixel.getGreen() + pixel.getBlue(), 0) << corner.toString();
    }

    EXPECT_GT (pixelsNear (plain, juce::Colours::orangered), 40);
    EXPECT_EQ (pixelsNear (plain, juce::Colours::blue), 0);

    const auto highlighted = drawMenuItem (look, true, juce::Colours::blue);
    const auto highlight = look.findColour (juce::PopupMenu::highlightedBackgroundColourId);
    EXPECT_EQ (highlighted.getPixelAt (2, 2), highlight);
    EXPECT_EQ (pixelsNear (highlighted, juce::Colours::orangered), 0);

    juce::ComboBox box;
    EXPECT_FLOAT_EQ (look.getComboBoxFont (box).getHeight(), PresetLookAndFeel::boxFontHeight);
}
