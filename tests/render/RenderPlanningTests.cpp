// SPDX-License-Identifier: GPL-3.0-or-later
// What the renderer decides before it renders: where outputs go, what an existing output means,
// whether every value fits every input's rate, which presets it sees, and which arguments it
// takes. Each case runs the built program in a folder and a HOME of the test's own.
#include "RenderTestHelpers.h"

#include "presets/FactoryPresetBank.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace RenderTest;

namespace
{
    /** Every file and folder below folder, as paths relative to it, sorted. */
    juce::StringArray everythingBelow (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            names.add (f.getRelativePathFrom (folder));

        names.sort (false);
        return names;
    }

    /** What a run left in the test's HOME beside the working folder and the program's captured
        output (work.stdout, work.stderr): hidden files and folders included. */
    juce::StringArray leftInHome (const juce::File& home)
    {
        auto names = everythingBelow (home);
        names.removeString ("work.stdout");
        names.removeString ("work.stderr");
        return names;
    }

    /** A preset file of a processor's default state, written without building the plug-in's
        preset folder. */
    void writePreset (const juce::File& file)
    {
        RuvidedorAudioProcessor processor (ProcessorPresetManager::FolderUse::readOnly);
        juce::MemoryBlock bytes;
        processor.getStateInformation (bytes);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }
} // namespace

//==============================================================================
// An output named with a trailing slash, or an existing folder, is a folder: one input's output
// goes inside it under the input's name (the demo's as demo.wav).
struct FolderOutputCase
{
    juce::StringArray arguments;
    bool folderExists;
    const char* expectedOutput;
};

void PrintTo (const FolderOutputCase& c, std::ostream* stream)
{
    *stream << c.arguments.joinIntoString (" ") << (c.folderExists ? " (folder exists)" : "");
}

class FolderOutputTest : public RenderProgram
    , public ::testing::WithParamInterface<FolderOutputCase>
{
};

TEST_P (FolderOutputTest, PutsTheOutputInsideUnderItsOwnName)
{
    write (file ("take.wav"), sine (2, 4800, 48000.0, 220.0, 0.4f), 48000.0, 24);

    if (GetParam().folderExists)
    {
        ASSERT_TRUE (file ("renders").createDirectory());
    }

    const auto run = render (GetParam().arguments);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (file ("renders").isDirectory());
    Audio written;
    EXPECT_TRUE (read (file (GetParam().expectedOutput), written));
    EXPECT_EQ (everythingBelow (file ("renders")), juce::StringArray (juce::String (GetParam().expectedOutput).fromFirstOccurrenceOf ("/", false, false)));
}

INSTANTIATE_TEST_SUITE_P (Outputs,
    FolderOutputTest,
    ::testing::Values (FolderOutputCase { { "take.wav", "-o", "renders/" }, false, "renders/take.wav" },
        FolderOutputCase { { "take.wav", "-o", "renders/" }, true, "renders/take.wav" },
        FolderOutputCase { { "take.wav", "-o", "renders" }, true, "renders/take.wav" },
        FolderOutputCase { { "take.wav", "--format", "flac", "-o", "renders/" }, false, "renders/take.flac" },
        FolderOutputCase { { "--demo", "0.2", "-o", "renders/" }, false, "renders/demo.wav" }));

//==============================================================================
// An existing output is kept. Without --skip-existing that is a fault a script sees (exit 1);
// with it a re-run is clean (exit 0) and still says what it kept.
TEST_F (RenderProgram, SkipExistingKeepsOutputsAndExitsCleanly)
{
    for (const auto* name : { "a.wav", "b.wav" })
        write (file (juce::String ("in/") + name), sine (1, 4800, 48000.0, 330.0, 0.4f), 48000.0, 24);

    ASSERT_EQ (render ({ "in", "-o", "out" }).exitCode, 0);
    ASSERT_TRUE (file ("out/b.wav").deleteFile());
    ASSERT_TRUE (file ("out/a.wav").replaceWithText ("mine"));

    const auto plain = render ({ "in", "-o", "out" });
    EXPECT_EQ (plain.exitCode, 1);
    EXPECT_TRUE (plain.err.contains ("skipped in/a.wav: out/a.wav exists (--force replaces it)")) << plain.err;
    EXPECT_TRUE (plain.out.contains ("1 written, 1 skipped, 0 failed")) << plain.out;
    EXPECT_EQ (file ("out/a.wav").loadFileAsString(), "mine");

    const auto again = render ({ "in", "-o", "out", "--skip-existing" });
    EXPECT_EQ (again.exitCode, 0) << again.err;
    EXPECT_EQ (again.err, "");
    EXPECT_TRUE (again.out.contains ("skipped in/a.wav: out/a.wav exists (kept)")) << again.out;
    EXPECT_TRUE (again.out.contains ("0 written, 2 skipped, 0 failed")) << again.out;
    EXPECT_EQ (file ("out/a.wav").loadFileAsString(), "mine");

    // A failure still fails with --skip-existing.
    file ("in/c.wav").replaceWithText ("not audio");
    EXPECT_EQ (render ({ "in", "-o", "out", "--skip-existing" }).exitCode, 1);
}

//==============================================================================
// The sample ratio's range in Hz is the input's own rate: every value is checked at every
// input's rate before anything renders.
TEST_F (RenderProgram, ValuesAreCheckedAtEachInputsOwnRate)
{
    write (file ("hi/96k.wav"), sine (2, 9600, 96000.0, 220.0, 0.4f), 96000.0, 24);
    write (file ("mixed/32k.wav"), sine (2, 3200, 32000.0, 220.0, 0.4f), 32000.0, 24);
    write (file ("mixed/48k.wav"), sine (2, 4800, 48000.0, 220.0, 0.4f), 48000.0, 24);

    // 96 kHz is the top of a 96 kHz file's range, not outside a 48 kHz one.
    const auto high = render ({ "hi/96k.wav", "-o", "96k-out.wav", "--set", "sampleRatioKnob=96000" });
    EXPECT_EQ (high.exitCode, 0) << high.err;
    EXPECT_TRUE (file ("96k-out.wav").existsAsFile());

    const auto atChange = render ({ "hi/96k.wav", "-o", "96k-at.wav", "--at", "0.05", "sampleRatioKnob=90000" });
    EXPECT_EQ (atChange.exitCode, 0) << atChange.err;

    // Fits the 48 kHz file only: that one renders, the 32 kHz one fails at planning with the
    // range at its rate.
    const auto some = render ({ "mixed", "-o", "some", "--set", "sampleRatioKnob=40000" });
    EXPECT_EQ (some.exitCode, 1);
    EXPECT_TRUE (file ("some/48k.wav").existsAsFile());
    EXPECT_FALSE (file ("some/32k.wav").exists());
    EXPECT_TRUE (some.err.contains ("failed mixed/32k.wav: at its rate of 32000 Hz, --set sampleRatioKnob=40000")) << some.err;
    EXPECT_TRUE (some.err.contains ("2000..32000")) << some.err;

    // Fits no input: bad usage, nothing written, every input named with its range.
    const auto none = render ({ "mixed", "-o", "none", "--set", "sampleRatioKnob=60000" });
    EXPECT_EQ (none.exitCode, 2);
    EXPECT_FALSE (file ("none").exists());

    for (const auto* expected : { "--set sampleRatioKnob=60000 fits none of the inputs", "mixed/32k.wav", "2000..32000", "mixed/48k.wav", "2000..48000" })
        EXPECT_TRUE (none.err.contains (expected)) << expected << "\nstderr: " << none.err;

    // The same for a change in the middle of the file.
    const auto change = render ({ "mixed", "-o", "none", "--at", "0.01", "sampleRatioKnob=60000" });
    EXPECT_EQ (change.exitCode, 2);
    EXPECT_TRUE (change.err.contains ("fits none of the inputs")) << change.err;
    EXPECT_FALSE (file ("none").exists());
}

//==============================================================================
// The renderer reads the built-in factory bank itself: nothing is written into the user's
// folders, not even by listing presets, and the list shows the built-in presets and the user's.
TEST_F (RenderProgram, WritesNothingIntoTheUsersFoldersAndSeesBuiltInAndUserPresets)
{
    ASSERT_EQ (leftInHome (home.getFolder()), juce::StringArray ({ "work" }));

    const auto list = render ({ "--list-presets" });
    ASSERT_EQ (list.exitCode, 0) << list.err;
    auto names = juce::StringArray::fromLines (list.out.trimEnd());
    EXPECT_TRUE (names.contains ("Default"));

    for (int i = 0; i < FactoryPresetBank::getNumPresets(); ++i)
        EXPECT_TRUE (names.contains ("Factory/" + juce::String::fromUTF8 (FactoryPresetBank::getPreset (i).name))) << list.out;

    const auto factoryName = juce::String::fromUTF8 (FactoryPresetBank::getPreset (0).name);
    ASSERT_EQ (render ({ "--demo", "0.2", "--preset", "Factory/" + factoryName, "-o", "factory.wav" }).exitCode, 0);
    ASSERT_EQ (render ({ "--demo", "0.2", "-o", "plain.wav" }).exitCode, 0);
    EXPECT_NE (bytesOf (file ("factory.wav")), bytesOf (file ("plain.wav")));

    // Only the outputs appeared, in the working folder.
    EXPECT_EQ (leftInHome (home.getFolder()), juce::StringArray ({ "work", "work/factory.wav", "work/plain.wav" }))
        << leftInHome (home.getFolder()).joinIntoString (", ");

    // A user's own preset is listed beside the built-in ones, each name once.
    const auto presets = home.getDocumentsFolder().getChildFile ("Corvane/Presets/Vantrel3");
    writePreset (presets.getChildFile ("Mine/Crunchy.rcp"));
    writePreset (presets.getChildFile ("Factory/" + factoryName + ".rcp"));
    names = juce::StringArray::fromLines (render ({ "--list-presets" }).out.trimEnd());
    EXPECT_TRUE (names.contains ("Mine/Crunchy"));
    EXPECT_EQ (names.size(), 2 + FactoryPresetBank::getNumPresets()) << names.joinIntoString ("\n");

    // The user's file of a factory preset's name is the one the plug-in's menu shows: it wins.
    ASSERT_EQ (render ({ "--demo", "0.2", "--preset", "Factory/" + factoryName, "-o", "user-copy.wav" }).exitCode, 0);
    EXPECT_EQ (bytesOf (file ("user-copy.wav")), bytesOf (file ("plain.wav")));
}

// Links in the preset folder are followed, but never back into a folder the walk is inside:
// a loop lists each preset once, and two loops do not make the walk explode.
TEST_F (RenderProgram, PresetSearchEndsAtLinkLoops)
{
    const auto presets = home.getDocumentsFolder().getChildFile ("Corvane/Presets/Vantrel3");
    writePreset (presets.getChildFile ("Top.rcp"));
    writePreset (presets.getChildFile ("Drums/Room.rcp"));
    writePreset (presets.getChildFile ("Keys/Keys.rcp"));
    ASSERT_TRUE (presets.createSymbolicLink (presets.getChildFile ("Drums/up"), true));
    ASSERT_TRUE (presets.createSymbolicLink (presets.getChildFile ("Drums/up again"), true));
    ASSERT_TRUE (presets.getChildFile ("Drums").createSymbolicLink (presets.getChildFile ("Drums/self"), true));
    ASSERT_TRUE (presets.getChildFile ("Keys").createSymbolicLink (presets.getChildFile ("Drums/keys"), true));

    const auto list = render ({ "--list-presets" });
    ASSERT_EQ (list.exitCode, 0) << list.err;
    const auto names = juce::StringArray::fromLines (list.out.trimEnd());

    auto count = [&names] (const juce::String& name)
    { return std::count (names.begin(), names.end(), name); };

    EXPECT_EQ (count ("Top"), 1) << list.out;
    EXPECT_EQ (count ("Drums/Room"), 1) << list.out;
    EXPECT_EQ (count ("Keys/Keys"), 1) << list.out;
    EXPECT_EQ (count ("Drums/keys/Keys"), 1) << "a link to a folder outside the walk's path is followed\n"
                                             << list.out;

    // So the name stays unambiguous.
    EXPECT_EQ (render ({ "--demo", "0.2", "--preset", "Room", "-o", "room.wav" }).exitCode, 0);
}

//==============================================================================
// Every form the program accepts is in its help, and the aliases do what the help says.
TEST_F (RenderProgram, HelpNamesEveryAcceptedForm)
{
    const auto help = render ({ "--help" });
    ASSERT_EQ (help.exitCode, 0);

    for (const auto* form : { "-o, --output", "--input", "--format", "--bits", "--force", "--skip-existing", "--preset", "--set", "--machine", "--at", "--tail", "--oversampling", "--jobs", "--block", "-q, --quiet", "--demo, --seconds", "--rate", "--no-latency-compensation", "--list-params", "--list-presets", "-h, --help" })
        EXPECT_TRUE (help.out.contains (form)) << form;

    // The help fits a terminal.
    for (const auto& line : juce::StringArray::fromLines (help.out))
        EXPECT_LE (line.length(), 100) << line;

    write (file ("-take.wav"), sine (1, 4800, 48000.0, 220.0, 0.4f), 48000.0, 24);
    ASSERT_EQ (render ({ "--input", "-take.wav", "-o", "by-input.wav" }).exitCode, 0);
    ASSERT_EQ (render ({ "--seconds", "0.2", "-o", "seconds.wav" }).exitCode, 0);
    ASSERT_EQ (render ({ "--demo", "0.2", "-o", "demo.wav" }).exitCode, 0);
    EXPECT_EQ (bytesOf (file ("seconds.wav")), bytesOf (file ("demo.wav")));

    const auto quiet = render ({ "--input", "-take.wav", "-o", "quiet.wav", "-q" });
    ASSERT_EQ (quiet.exitCode, 0);
    EXPECT_EQ (quiet.linesWithoutSummary(), juce::StringArray());
    EXPECT_EQ (bytesOf (file ("quiet.wav")), bytesOf (file ("by-input.wav")));
}

// Standard input and output are not supported: "-" is refused, never taken as a file named "-".
struct DashCase
{
    juce::StringArray arguments;
    const char* expectedMessage;
};

void PrintTo (const DashCase& c, std::ostream* stream)
{
    *stream << c.arguments.joinIntoString (" ");
}

class DashTest : public RenderProgram
    , public ::testing::WithParamInterface<DashCase>
{
};

TEST_P (DashTest, IsBadUsage)
{
    write (file ("take.wav"), sine (1, 4800, 48000.0, 220.0, 0.4f), 48000.0, 24);
    const auto run = render (GetParam().arguments);
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.err.contains (GetParam().expectedMessage)) << run.err;
    EXPECT_EQ (everythingBelow (folder), juce::StringArray ({ "take.wav" }));
}

INSTANTIATE_TEST_SUITE_P (Arguments,
    DashTest,
    ::testing::Values (DashCase { { "-", "-o", "out.wav" }, "standard input is not supported" },
        DashCase { { "--input", "-", "-o", "out.wav" }, "standard input is not supported" },
        DashCase { { "take.wav", "-o", "-" }, "standard output is not supported" },
        DashCase { { "take.wav", "--output", "-" }, "standard output is not supported" },
        DashCase { { "take.wav", "-o", "out.wav", "--force", "--skip-existing" }, "give one" }));
