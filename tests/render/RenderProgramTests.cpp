// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel3-render as a user runs it: the built program over real files in a folder of the test's
// own, with a HOME of its own. What a script relies on is checked here: which files are written
// (and which never are), what they hold, the messages and the exit codes.
#include "RenderTestHelpers.h"

#include "presets/ParameterSettings.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <tuple>

using namespace RenderTest;

namespace
{
    // Shared prefix for most cases: a 0.3 s demo input written as 32-bit float WAV, so a case only
    // adds what it tests.
    const juce::StringArray demo { "--demo", "0.3", "--bits", "32f" };

    // Takes a by value, so the caller's array is left as it was, and returns a followed by b; join
    // (demo, { "-o", "out.wav" }) gives six items.
    juce::StringArray join (juce::StringArray a, const juce::StringArray& b)
    {
        a.addArray (b);
        return a;
    }

    /** Every file below folder, as paths relative to it, sorted. */
    juce::StringArray filesBelow (const juce::File& folder)
    {
        juce::StringArray names;

        // Only files are listed, searched recursively, so the folders that mirror an input tree do
        // not show up in the comparisons.
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            names.add (f.getRelativePathFrom (folder));

        // Sorted so a comparison against a literal list does not depend on the order the file
        // system returned.
        names.sort (false);
        return names;
    }
} // namespace

//==============================================================================
// Bad usage: exit code 2, nothing written, and a message that names what was wrong.
struct UsageCase
{
    // The arguments before the output; the test itself appends "-o out.wav".
    juce::StringArray arguments;
    // Part of the error text, matched with contains, so a message may carry more around it.
    juce::String expectedMessage;
};

// Lets gtest print a failing case as its command line instead of the struct's raw bytes.
void PrintTo (const UsageCase& usage, std::ostream* stream)
{
    *stream << usage.arguments.joinIntoString (" ");
}

class RenderUsageTest : public RenderProgram
    , public ::testing::WithParamInterface<UsageCase>
{
};

TEST_P (RenderUsageTest, IsRefusedWithExitCode2AndAReason)
{
    // "-o out.wav" is always given so that a missing output is never the reason a case is refused.
    const auto run = render (join (GetParam().arguments, { "-o", "out.wav" }));

    EXPECT_EQ (run.exitCode, 2) << run.err;
    EXPECT_TRUE (run.err.contains (GetParam().expectedMessage)) << "stderr: " << run.err;
    // Bad usage must be caught before anything is written.
    EXPECT_FALSE (file ("out.wav").exists());
}

// Worked cases: bitrateKnob=3.9 is refused, not snapped up to 4, because values are never clamped
// into range; sampleRatioKnob=50000 is above the demo's 48 kHz, the top of its range in Hz. The
// last two cases are built without demo so they do not carry its "--bits 32f"; only the last one
// lacks that option, so its FLAC output is refused by the name of "-o out.wav" alone.
INSTANTIATE_TEST_SUITE_P (Arguments,
    RenderUsageTest,
    ::testing::Values (UsageCase { join (demo, { "--bogus" }), "unknown option --bogus" },
        UsageCase { join (demo, { "--set", "nosuch=1" }), "--set nosuch=1: unknown parameter \"nosuch\"" },
        UsageCase { join (demo, { "--set", "bitrateKnob" }), "is not id=value" },
        UsageCase { join (demo, { "--set", "bitrateKnob=30" }), "outside its range 4..24" },
        UsageCase { join (demo, { "--set", "bitrateKnob=3.9" }), "outside its range 4..24" },
        UsageCase { join (demo, { "--set", "sampleRatioKnob=50000" }), "outside its range 2000..48000" },
        UsageCase { join (demo, { "--set", "outputGainKnob=-60" }), "outside its range -48.00..10.00" },
        UsageCase { join (demo, { "--set", "driveKnob=loud" }), "driveKnob takes a number in 0.00..2.10" },
        UsageCase { join (demo, { "--set", "typeCbutton=maybe" }), "typeCbutton is a switch" },
        UsageCase { join (demo, { "--machine", "G" }), "--machine G" },
        UsageCase { join (demo, { "--at", "0.1", "nosuch=2" }), "unknown parameter \"nosuch\"" },
        UsageCase { join (demo, { "--at", "-1", "bitrateKnob=8" }), "--at -1" },
        UsageCase { join (demo, { "--bits", "12" }), "use 16, 24 or 32f" },
        UsageCase { join (demo, { "--format", "mp3" }), "use wav, flac or aiff" },
        UsageCase { { "--demo", "0.3", "--format", "flac", "--bits", "32f" }, "--bits 32f needs WAV" },
        UsageCase { join (demo, { "--oversampling", "3" }), "use 2, 4, 8 or 16" },
        UsageCase { join (demo, { "--jobs", "0" }), "--jobs 0" },
        UsageCase { join (demo, { "--jobs", "two" }), "--jobs two" },
        UsageCase { join (demo, { "--preset", "No Such Preset" }), "no such preset" },
        UsageCase { join (demo, { "--preset", "missing.rcp" }), "no such file" },
        UsageCase { { "--bits", "24" }, "no input" },
        UsageCase { { "--demo", "0.3", "--format", "flac" }, "-o out.wav does not name a FLAC file" }));

TEST_F (RenderProgram, MissingOutputIsBadUsage)
{
    // The demo arguments alone name no output, so this is the one usage case without "-o".
    const auto run = render (demo);
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.err.contains ("no output")) << run.err;
}

//==============================================================================
// --set reads values through each parameter's own text: the sample ratio in Hz at the rate,
// switches as words; values snap to the parameter's steps but are never clamped.
struct ValueCase
{
    // Text as it follows "--set" on the command line, "id=value".
    juce::String assignment;
    // The value the parameter holds after the assignment; for the sample ratio this is its
    // position in the range, not Hz.
    float expectedRawValue;
};

void PrintTo (const ValueCase& value, std::ostream* stream)
{
    *stream << value.assignment;
}

class SetValueTest : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P (SetValueTest, GivesTheRawValue)
{
    // A processor built in the test's own process, so parsing is checked without running the
    // program.
    RuvidedorAudioProcessor processor;
    // The rate fixes the sample ratio's range in Hz: at 48000 it is 2000..48000, so 25000 lies at
    // (25000 - 2000) / (48000 - 2000) = 0.5.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    ParameterSettings::Value value;

    // An empty string means the assignment parsed; any other string is the error message.
    ASSERT_EQ (ParameterSettings::parseAssignment (*processor.parameters, GetParam().assignment, value), "");
    ParameterSettings::apply (value);

    // The parameter id is the text before "=", e.g. "lpfKnob" from "lpfKnob= 440".
    const auto id = GetParam().assignment.upToFirstOccurrenceOf ("=", false, false);
    EXPECT_NEAR (processor.parameters->getRawParameterValue (id)->load(), GetParam().expectedRawValue, 1.0e-5f);
}

// bitrateKnob=8.4 gives 8, snapped to the step; "lpfKnob= 440" shows a space after "=" is
// accepted; "OFF" shows switch words ignore case; switches also take true/false and 1/0.
INSTANTIATE_TEST_SUITE_P (Assignments,
    SetValueTest,
    ::testing::Values (ValueCase { "sampleRatioKnob=25000", 0.5f },
        ValueCase { "sampleRatioKnob=2000", 0.0f },
        ValueCase { "sampleRatioKnob=48000", 1.0f },
        ValueCase { "bitrateKnob=8", 8.0f },
        ValueCase { "bitrateKnob=8.4", 8.0f },
        ValueCase { "driveKnob=2.1", 2.1f },
        ValueCase { "shiftKnob=-24", -24.0f },
        ValueCase { "hpfKnob=10000", 10000.0f },
        ValueCase { "lpfKnob= 440", 440.0f },
        ValueCase { "typeCbutton=on", 1.0f },
        ValueCase { "typeAbutton=OFF", 0.0f },
        ValueCase { "lpfPower=true", 1.0f },
        ValueCase { "powerPower=false", 0.0f },
        ValueCase { "hpfPower=1", 1.0f },
        ValueCase { "diskPower=0", 0.0f }));

// The letters are applied one after the other to the same processor, lower case first, so the
// second pass also proves that B switches D back off.
TEST (MachineOption, SwitchesOneMachineOnAndTheOthersOff)
{
    RuvidedorAudioProcessor processor;
    juce::Array<ParameterSettings::Value> values;

    for (const auto* letter : { "d", "B" })
    {
        ASSERT_EQ (ParameterSettings::parseMachine (*processor.parameters, letter, values), "");

        for (const auto& value : values)
            ParameterSettings::apply (value);

        // Upper-cased letter minus 'A' gives the button index: "d" gives 3, "B" gives 1.
        const auto chosen = juce::String (letter).toUpperCase()[0] - 'A';

        // Exactly the chosen one of the six machine buttons is on, every other one off.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (processor.parameters->getRawParameterValue (ParameterSettings::machineButtonIds()[i])->load(), i == chosen ? 1.0f : 0.0f)
                << letter << " button " << i;
    }
}

TEST_F (RenderProgram, ListsTheParametersAndTheFactoryPresets)
{
    const auto params = render ({ "--list-params" });
    ASSERT_EQ (params.exitCode, 0);
    const auto lines = juce::StringArray::fromLines (params.out.trimEnd());
    // At least 24 parameters, one per line.
    EXPECT_TRUE (lines.size() >= 24) << params.out;

    // Each parameter is listed with its range: the sample ratio in Hz at the default rate,
    // switches as on/off.
    for (const auto* expected : { "sampleRatioKnob", "2000..48000", "bitrateKnob", "4..24", "typeFbutton", "on/off" })
        EXPECT_TRUE (params.out.contains (expected)) << expected;

    const auto presets = render ({ "--list-presets" });
    ASSERT_EQ (presets.exitCode, 0);
    const auto names = juce::StringArray::fromLines (presets.out.trimEnd());
    EXPECT_TRUE (names.contains ("Default"));
    // A factory preset is listed under its "Factory/" folder name.
    EXPECT_TRUE (names.contains ("Factory/Dusty Sampler")) << presets.out;
}

// The version printed is the one the plug-in's metadata carries, and --help (from which the
// manual page is made) names the option.
TEST_F (RenderProgram, VersionIsThePluginsAndHelpListsIt)
{
    const auto version = render ({ "--version" });
    ASSERT_EQ (version.exitCode, 0) << version.err;
    // Exactly one line on standard output, the name then the version, with a newline.
    EXPECT_EQ (version.out, juce::String ("vantrel3-render ") + JucePlugin_VersionString + "\n");
    // Printing the version is not an error, so standard error stays empty.
    EXPECT_TRUE (version.err.isEmpty()) << version.err;

    const auto help = render ({ "--help" });
    ASSERT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.out.contains ("--version")) << help.out;
}

//==============================================================================
// A preset file gives exactly what setting its values by hand gives, whether it is named by
// path, by its place in the preset folder or by its file name alone.
TEST_F (RenderProgram, PresetFileGivesTheSameOutputAsItsValuesSetByHand)
{
    // Values away from the defaults, so the output with them cannot equal the defaults' output
    // (checked below).
    const juce::StringArray settings { "sampleRatioKnob=30000", "bitrateKnob=10", "driveKnob=0.7", "widthKnob=-0.4", "lpfPower=on", "lpfKnob=6000", "typeAbutton=off", "typeCbutton=on" };

    {
        // The processor lives only in this block; its rate is set before parsing so
        // sampleRatioKnob=30000 is read in Hz at 48 kHz, as the renderer reads it for the 48 kHz
        // demo.
        RuvidedorAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (48000.0, 512);

        for (const auto& setting : settings)
        {
            ParameterSettings::Value value;
            ASSERT_EQ (ParameterSettings::parseAssignment (*processor.parameters, setting, value), "");
            ParameterSettings::apply (value);
        }

        // The processor's preset folder is the one the renderer searches below the test's HOME,
        // the same path as presetPath below.
        const auto presetFile = processor.presetManager->presetFolder.getChildFile ("Mine/Crunchy.rcp");
        presetFile.getParentDirectory().createDirectory();
        processor.presetManager->savePresetInternal (nullptr, presetFile);
        ASSERT_TRUE (presetFile.existsAsFile());
    }

    juce::StringArray byHand (demo);

    for (const auto& setting : settings)
        byHand.addArray ({ "--set", setting });

    // An absolute path, for the third way of naming the preset.
    const auto presetPath = home.getDocumentsFolder().getChildFile ("Corvane/Presets/Vantrel3/Mine/Crunchy.rcp").getFullPathName();
    ASSERT_EQ (render (join (byHand, { "-o", "hand.wav" })).exitCode, 0);
    // Three names for one file: its place in the preset folder without extension, its file name
    // alone in another case, and its full path.
    ASSERT_EQ (render (join (demo, { "--preset", "Mine/Crunchy", "-o", "by-name.wav" })).exitCode, 0);
    ASSERT_EQ (render (join (demo, { "--preset", "crunchy", "-o", "by-file-name.wav" })).exitCode, 0);
    ASSERT_EQ (render (join (demo, { "--preset", presetPath, "-o", "by-path.wav" })).exitCode, 0);
    ASSERT_EQ (render (join (demo, { "-o", "defaults.wav" })).exitCode, 0);

    // The output with the values set one by one is the reference every preset form must match byte
    // for byte.
    const auto reference = bytesOf (file ("hand.wav"));
    EXPECT_EQ (bytesOf (file ("by-name.wav")), reference);
    EXPECT_EQ (bytesOf (file ("by-file-name.wav")), reference);
    EXPECT_EQ (bytesOf (file ("by-path.wav")), reference);
    // Keeps the equalities above from passing only because nothing was applied.
    EXPECT_NE (bytesOf (file ("defaults.wav")), reference);

    // A --set after the preset overrides it.
    ASSERT_EQ (render (join (demo, { "--preset", "Mine/Crunchy", "--set", "bitrateKnob=24", "-o", "override.wav" })).exitCode, 0);
    // Only bitrateKnob differs from the preset here, so a change in the bytes shows the later
    // --set won.
    EXPECT_NE (bytesOf (file ("override.wav")), reference);
}

TEST_F (RenderProgram, AmbiguousPresetNameListsTheMatches)
{
    // The preset folder inside the test's HOME, where both files below are saved.
    const auto presets = home.getDocumentsFolder().getChildFile ("Corvane/Presets/Vantrel3");
    RuvidedorAudioProcessor processor; // writes the preset folder

    // Two presets in different subfolders share the file name "Room".
    for (const auto* path : { "Drums/Room.rcp", "Vocals/Room.rcp" })
    {
        presets.getChildFile (path).getParentDirectory().createDirectory();
        processor.presetManager->savePresetInternal (nullptr, presets.getChildFile (path));
    }

    // "Room" matches both, so the name is refused as bad usage rather than one being picked.
    const auto ambiguous = render (join (demo, { "--preset", "Room", "-o", "out.wav" }));
    EXPECT_EQ (ambiguous.exitCode, 2);
    EXPECT_TRUE (ambiguous.err.contains ("ambiguous")) << ambiguous.err;
    EXPECT_TRUE (ambiguous.err.contains ("Drums/Room") && ambiguous.err.contains ("Vocals/Room")) << ambiguous.err;
    EXPECT_FALSE (file ("out.wav").exists());

    // The folder-qualified name matches one file and renders.
    EXPECT_EQ (render (join (demo, { "--preset", "Vocals/Room", "-o", "out.wav" })).exitCode, 0);
}

//==============================================================================
// Files keep their rate, channel count, length, format and depth; a folder's tree is mirrored.
struct InputCase
{
    // Path below the input folder; folders in it must be mirrored in the output.
    const char* path;
    int channels;
    double rate;
    // 32 with a WAV means a float file, as isFloat is also compared.
    int bits;
    // The format name the reader reports for the file.
    const char* formatName;
};

TEST_F (RenderProgram, FolderBatchKeepsEveryFilesShapeAndMirrorsTheTree)
{
    // Covers mono and stereo, five rates, three depths, three formats and nested folders.
    const InputCase cases[] = {
        { "mono-44k-16.wav", 1, 44100.0, 16, "WAV file" },
        { "stereo-48k-24.wav", 2, 48000.0, 24, "WAV file" },
        { "float/stereo-96k-32f.wav", 2, 96000.0, 32, "WAV file" },
        { "deep/er/mono-48k-24.flac", 1, 48000.0, 24, "FLAC file" },
        { "stereo-22k-16.aif", 2, 22050.0, 16, "AIFF file" },
    };

    // Lengths are 0.2 s plus 17 samples, e.g. 48000 * 0.2 + 17 = 9617, so no length is a whole
    // number of blocks.
    for (const auto& c : cases)
        write (file ("in/" + juce::String (c.path)), sine (c.channels, static_cast<int> (c.rate * 0.2) + 17, c.rate, 220.0, 0.4f), c.rate, c.bits);

    // Three channels are refused, and the text file is skipped; neither appears in the output
    // tree.
    write (file ("in/surround.wav"), sine (3, 4800, 48000.0, 220.0, 0.4f), 48000.0, 24);
    file ("in/readme.txt").replaceWithText ("not audio, not looked at");

    const auto run = render ({ "in", "-o", "out", "--jobs", "2", "--machine", "C" });
    // Exit 1 because one file failed, even though every other file rendered.
    EXPECT_EQ (run.exitCode, 1) << run.err;
    EXPECT_TRUE (run.err.contains ("failed in/surround.wav: has 3 channels")) << run.err;
    EXPECT_FALSE (file ("out/surround.wav").exists());
    EXPECT_FALSE (file ("out/readme.txt").exists());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        Audio in, out;
        ASSERT_TRUE (read (file ("in/" + juce::String (c.path)), in));
        ASSERT_TRUE (read (file ("out/" + juce::String (c.path)), out));
        EXPECT_EQ (out.samples.getNumChannels(), c.channels);
        EXPECT_EQ (out.samples.getNumSamples(), in.samples.getNumSamples());
        EXPECT_EQ (out.sampleRate, c.rate);
        EXPECT_EQ (out.bits, c.bits);
        EXPECT_EQ (out.isFloat, in.isFloat);
        EXPECT_EQ (out.formatName, c.formatName);
        // The output is not silent.
        EXPECT_GT (out.samples.getMagnitude (0, out.samples.getNumSamples()), 0.01f);
        // Machine C must change the audio, so a plain copy would fail here.
        EXPECT_GT (maxDifference (in.samples, out.samples), 0.001f) << "the machine left the file untouched";
    }

    // With a tail, a format and a depth given: the tail is added, the rest kept.
    const auto converted = render ({ "in/stereo-48k-24.wav", "-o", "tail.flac", "--tail", "0.25", "--bits", "16" });
    ASSERT_EQ (converted.exitCode, 0) << converted.err;
    Audio tail;
    ASSERT_TRUE (read (file ("tail.flac"), tail));
    EXPECT_EQ (tail.formatName, "FLAC file");
    EXPECT_EQ (tail.bits, 16);
    // 9600 + 17 input samples plus 0.25 * 48000 = 12000 of tail.
    EXPECT_EQ (tail.samples.getNumSamples(), 9600 + 17 + 12000);
}

TEST_F (RenderProgram, UnreadableAndCorruptFilesFailAloneAndLeaveNothingBehind)
{
    // One signal for all three audio files, so the good outputs can be checked for its full
    // length.
    const auto signal = sine (2, 9600, 48000.0, 330.0, 0.3f);
    write (file ("in/a-good.wav"), signal, 48000.0, 24);
    write (file ("in/z-good.wav"), signal, 48000.0, 16);
    write (file ("in/truncated.wav"), signal, 48000.0, 24);
    file ("in/corrupt.wav").replaceWithText ("RIFF\x10\0\0\0WAVEfmt but nothing a reader understands");

    // Cut the data of the third file in half: its header still promises all of it.
    juce::MemoryBlock whole;
    file ("in/truncated.wav").loadFileAsData (whole);
    // The half that is kept still holds the header, which still gives the whole length.
    file ("in/truncated.wav").replaceWithData (whole.getData(), whole.getSize() / 2);

    // A link to itself cannot be opened by anyone, root included.
    ASSERT_TRUE (file ("loop.wav").createSymbolicLink (file ("loop.wav"), true));

    // Two jobs, so the failing files run beside the good ones; a failure must not stop or spoil
    // the others.
    const auto run = render ({ "in", "loop.wav", "-o", "out", "--jobs", "2" });
    EXPECT_EQ (run.exitCode, 1);
    // No partial file is left for any failed input.
    EXPECT_EQ (filesBelow (file ("out")), juce::StringArray ({ "a-good.wav", "z-good.wav" }));

    // Each failure has its own reason: not audio, truncated, unreadable.
    for (const auto* expected : { "failed in/corrupt.wav: not an audio file", "failed in/truncated.wav: is truncated", "failed loop.wav: cannot be read" })
        EXPECT_TRUE (run.err.contains (expected)) << expected << "\nstderr: " << run.err;

    // The summary counts the three failures across both the folder and the loose link.
    EXPECT_TRUE (run.out.contains ("2 written, 0 skipped, 3 failed")) << run.out;

    Audio good;
    ASSERT_TRUE (read (file ("out/z-good.wav"), good));
    // A file rendered beside failures still has its full length.
    EXPECT_EQ (good.samples.getNumSamples(), signal.getNumSamples());
}

TEST_F (RenderProgram, OneOrTwoJobsGiveTheSameBytesAndMessages)
{
    // Four takes alternate stereo and mono (2 - i % 2), with lengths 6000..9000 and tones 110..440
    // Hz, so jobs finish at different times.
    for (int i = 0; i < 4; ++i)
        write (file ("in/take" + juce::String (i) + ".wav"), sine (2 - i % 2, 6000 + 1000 * i, 48000.0, 110.0 * (i + 1), 0.5f), 48000.0, 24);

    // Settings that change the audio and give a 16-bit output, so both runs do real work.
    const juce::StringArray settings { "--bits", "16", "--set", "driveKnob=1", "--machine", "E" };
    const auto one = render (join ({ "in", "-o", "one", "--jobs", "1" }, settings));
    const auto two = render (join ({ "in", "-o", "two", "--jobs", "2" }, settings));
    ASSERT_EQ (one.exitCode, 0) << one.err;
    ASSERT_EQ (two.exitCode, 0) << two.err;

    const auto names = filesBelow (file ("one"));
    ASSERT_EQ (names.size(), 4);
    // Both runs must write the same set of files.
    ASSERT_EQ (filesBelow (file ("two")), names);

    for (const auto& name : names)
        EXPECT_EQ (bytesOf (file ("one/" + name)), bytesOf (file ("two/" + name))) << name;

    // The summary is left out; what remains is compared line by line, so with two jobs the lines
    // must come in the same order as with one.
    auto lines = two.linesWithoutSummary();

    for (auto& line : lines)
        line = line.replace ("two/", "one/"); // only the folder differs

    EXPECT_EQ (lines, one.linesWithoutSummary());
    // A clean run writes nothing to standard error.
    EXPECT_EQ (one.err, "");
}

TEST_F (RenderProgram, ExistingOutputsAndInputsAreNotReplacedWithoutForce)
{
    // The input's bytes are kept to prove no run below touches them.
    write (file ("in.wav"), sine (1, 4800, 48000.0, 440.0, 0.5f), 48000.0, 24);
    const auto input = bytesOf (file ("in.wav"));
    // A file that is not audio, so any replacement would show.
    file ("out.wav").replaceWithText ("mine");

    const auto kept = render ({ "in.wav", "-o", "out.wav" });
    // Keeping an existing output is a fault without --skip-existing, so exit 1.
    EXPECT_EQ (kept.exitCode, 1);
    EXPECT_TRUE (kept.err.contains ("skipped in.wav: out.wav exists (--force replaces it)")) << kept.err;
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "mine");

    // With --force the existing output is replaced by a readable audio file.
    const auto forced = render ({ "in.wav", "-o", "out.wav", "--force" });
    EXPECT_EQ (forced.exitCode, 0) << forced.err;
    Audio replaced;
    EXPECT_TRUE (read (file ("out.wav"), replaced));

    // Not even --force replaces an input, named directly or reached through a folder.
    for (const auto& arguments : { juce::StringArray { "in.wav", "-o", "in.wav", "--force" }, juce::StringArray { ".", "-o", ".", "--force" } })
    {
        const auto refused = render (arguments);
        EXPECT_EQ (refused.exitCode, 1) << arguments.joinIntoString (" ");
        EXPECT_TRUE (refused.err.contains ("would replace an input")) << refused.err;
        EXPECT_EQ (bytesOf (file ("in.wav")), input);
    }
}

//==============================================================================
// The oversampling delay is removed: an impulse comes out where it went in, not later by the
// reported delay and never earlier; everything else is the uncompensated output moved forward.
TEST_F (RenderProgram, OversamplingDelayIsRemoved)
{
    // The impulse's sample in the input, and where it must come out.
    constexpr int impulseAt = 1000;

    for (const auto* oversampling : { "2", "8" })
    {
        SCOPED_TRACE (oversampling);
        // A 0.2 s single-channel file at 48 kHz, silent except one sample of 0.5, written 32-bit
        // so values pass unrounded.
        juce::AudioBuffer<float> impulse (1, 9600);
        impulse.clear();
        impulse.setSample (0, impulseAt, 0.5f);
        write (file ("impulse.wav"), impulse, 48000.0, 32);

        // --force because the second pass writes the same output names again.
        const juce::StringArray common { "impulse.wav", "--machine", "A", "--oversampling", oversampling, "--force" };
        ASSERT_EQ (render (join (common, { "-o", "aligned.wav" })).exitCode, 0);
        // The same render without compensation, to compare the shift against.
        ASSERT_EQ (render (join (common, { "-o", "raw.wav", "--no-latency-compensation" })).exitCode, 0);

        Audio aligned, raw;
        ASSERT_TRUE (read (file ("aligned.wav"), aligned));
        ASSERT_TRUE (read (file ("raw.wav"), raw));
        ASSERT_EQ (aligned.samples.getNumSamples(), impulse.getNumSamples());
        ASSERT_EQ (raw.samples.getNumSamples(), impulse.getNumSamples());

        // The delay the processor reports at this rate, block size and factor; the compensated
        // output must be the raw one moved forward by exactly that many samples.
        const auto latency = processorLatency (48000.0, 512, juce::String (oversampling).getIntValue());

        // Exact equality: compensation only moves samples, it does not change them.
        for (int i = 0; i + latency < raw.samples.getNumSamples(); ++i)
            ASSERT_EQ (aligned.samples.getSample (0, i), raw.samples.getSample (0, i + latency)) << "sample " << i;

        // The machine's response may spread the impulse a little, but it starts at the input's.
        const auto* samples = aligned.samples.getReadPointer (0);
        // Index of the largest absolute sample in the aligned output.
        const auto peakAt = static_cast<int> (std::max_element (samples, samples + aligned.samples.getNumSamples(), [] (float a, float b)
                                                  { return std::abs (a) < std::abs (b); })
                                              - samples);
        EXPECT_GE (peakAt, impulseAt);
        // 48 samples is 1 ms at 48 kHz, the spread allowed after the input's impulse.
        EXPECT_LE (peakAt, impulseAt + 48);

        double before = 0.0, total = 0.0;

        for (int i = 0; i < aligned.samples.getNumSamples(); ++i)
        {
            total += samples[i] * samples[i];
            // Samples before 999 count as before; sample 999, one before the impulse, is left out
            // of that sum.
            before += i < impulseAt - 1 ? samples[i] * samples[i] : 0.0;
        }

        // Almost none of the energy may come before the impulse, so compensation never moves
        // output too early.
        EXPECT_LT (before, 1.0e-4 * total) << "energy before the input's impulse";
    }
}

//==============================================================================
// --at changes a parameter at its own sample of the output, whatever the block size: the block
// is split there.
TEST_F (RenderProgram, ChangeAtATimeStartsAtItsSample)
{
    // 24000 samples, 0.5 s at 48 kHz.
    write (file ("tone.wav"), sine (2, 24000, 48000.0, 500.0, 0.5f), 48000.0, 32);

    // With blocks of 100 the change at 4800 falls on a block boundary; with 512 or 4096 it falls
    // inside a block, which must be split there.
    for (const auto* block : { "512", "100", "4096" })
    {
        SCOPED_TRACE (block);
        const juce::StringArray common { "tone.wav", "--force", "--block", block };
        ASSERT_EQ (render (join (common, { "-o", "steady.wav" })).exitCode, 0);
        // The later change is given first on the command line, yet early.wav and this output only
        // part at 12000, so changes apply in time order.
        ASSERT_EQ (render (join (common, { "-o", "changed.wav", "--at", "0.25", "outputGainKnob=-48", "--at", "0.1", "outputGainKnob=-6" })).exitCode, 0);
        ASSERT_EQ (render (join (common, { "-o", "early.wav", "--at", "0.1", "outputGainKnob=-6" })).exitCode, 0);

        Audio steady, changed, early;
        ASSERT_TRUE (read (file ("steady.wav"), steady));
        ASSERT_TRUE (read (file ("changed.wav"), changed));
        ASSERT_TRUE (read (file ("early.wav"), early));

        // 0.1 s is sample 4800 and 0.25 s sample 12000, in the output's own time.
        EXPECT_EQ (firstDifference (steady.samples, early.samples), 4800);
        // Up to 12000 both outputs have the change at 0.1 s; only the -48 dB change parts them.
        EXPECT_EQ (firstDifference (early.samples, changed.samples), 12000);

        const auto end = changed.samples.getNumSamples();
        // -48 dB against -6 dB is 42 dB lower, a gain of about 0.008, under the 1 % allowed.
        EXPECT_LT (changed.samples.getMagnitude (end - 4800, 4800), 0.01f * early.samples.getMagnitude (end - 4800, 4800));
    }
}

//==============================================================================
// Each file starts as in a processor that was already running with the same settings: a hit at
// the very first sample comes out as the same hit a second into a file, with no start-up fade.
struct StartCase
{
    // Test name suffix, also printed for a failing case.
    const char* name;
    // Arguments that set the machine up; "--bits 32f" is added by the test.
    juce::StringArray settings;
};

void PrintTo (const StartCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class FileStartTest : public RenderProgram
    , public ::testing::WithParamInterface<StartCase>
{
};

TEST_P (FileStartTest, HitAtTheFirstSampleIsNotFadedIn)
{
    // 48 kHz, a 0.1 s hit, and the delayed copy placed 1 s in.
    constexpr int rate = 48000, hitLength = 4800, later = rate;

    // A drum-like hit: a decaying noise burst with a fixed seed.
    juce::Random random (1234);
    // Both buffers end 0.5 s after the hit; the delayed one is 1 s longer.
    juce::AudioBuffer<float> first (2, hitLength + rate / 2), delayed (2, later + hitLength + rate / 2);
    first.clear();
    delayed.clear();

    // The same random values go into both buffers, at 0 and at later, so the two hits are
    // identical.
    for (int i = 0; i < hitLength; ++i)
    {
        // Decays from 0.8 to 0.8 * e^-6, about 0.002, by the end of the hit.
        const auto envelope = 0.8f * std::exp (-6.0f * static_cast<float> (i) / hitLength);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto sample = envelope * (random.nextFloat() * 2.0f - 1.0f);
            first.setSample (ch, i, sample);
            delayed.setSample (ch, later + i, sample);
        }
    }

    // Written as 32-bit so the hit is not rounded differently in the two files.
    write (file ("first.wav"), first, rate, 32);
    write (file ("delayed.wav"), delayed, rate, 32);

    const auto settings = join (GetParam().settings, { "--bits", "32f" });
    ASSERT_EQ (render (join ({ "first.wav", "-o", "out-first.wav" }, settings)).exitCode, 0);
    ASSERT_EQ (render (join ({ "delayed.wav", "-o", "out-delayed.wav" }, settings)).exitCode, 0);

    Audio outFirst, outDelayed;
    ASSERT_TRUE (read (file ("out-first.wav"), outFirst));
    ASSERT_TRUE (read (file ("out-delayed.wav"), outDelayed));
    // The outputs keep the inputs' lengths.
    ASSERT_EQ (outFirst.samples.getNumSamples(), first.getNumSamples());
    ASSERT_EQ (outDelayed.samples.getNumSamples(), delayed.getNumSamples());

    // The hit came through at all, and the delayed file was silent before its hit.
    EXPECT_GT (outFirst.samples.getMagnitude (0, 96), 0.05f);
    // 100 samples before the hit are left out of the silence check.
    EXPECT_LT (outDelayed.samples.getMagnitude (0, later - 100), 1.0e-6f);

    float worst = 0.0f;
    int worstAt = -1;

    // Compares the first file's output with the delayed file's output from its hit onwards, sample
    // by sample on both channels, keeping the largest difference and where it was.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < first.getNumSamples(); ++i)
            if (const auto difference = std::abs (outFirst.samples.getSample (ch, i) - outDelayed.samples.getSample (ch, later + i)); difference > worst)
                std::tie (worst, worstAt) = std::make_pair (difference, i);

    // Up to 1e-6 allowed: the first file must behave as if the processor had already run for a
    // second.
    EXPECT_LE (worst, 1.0e-6f) << "largest difference at sample " << worstAt;
}

// The third argument names each test after its case, e.g.
// FileStartTest/HitAtTheFirstSampleIsNotFadedIn/MachineA.
INSTANTIATE_TEST_SUITE_P (Machines,
    FileStartTest,
    ::testing::Values (StartCase { "MachineOff", { "--set", "MpowerPower=off" } },
        StartCase { "MachineA", { "--machine", "A" } },
        StartCase { "MachineF", { "--machine", "F", "--set", "driveKnob=1.5", "--set", "lpfPower=on", "--set", "widthKnob=0.5" } }),
    [] (const ::testing::TestParamInfo<StartCase>& c)
    { return std::string (c.param.name); });

//==============================================================================
// A 16-bit output is dithered; an integer output that would clip says so, a float one keeps it.
TEST_F (RenderProgram, IntegerOutputsReportClippingAndFloatOutputsKeepTheLevel)
{
    // A 0.9 sine written as 32-bit float, raised by 10 dB, so the result goes over full scale.
    write (file ("hot.wav"), sine (2, 9600, 48000.0, 200.0, 0.9f), 48000.0, 32);
    const juce::StringArray hot { "hot.wav", "--set", "outputGainKnob=10", "--machine", "B" };

    // No depth is given and the input is float, so the output is float, which can hold levels over
    // 1.0.
    const auto asFloat = render (join (hot, { "-o", "float.wav" }));
    ASSERT_EQ (asFloat.exitCode, 0);
    EXPECT_FALSE (asFloat.out.contains ("clipped")) << asFloat.out;
    Audio floatOut;
    ASSERT_TRUE (read (file ("float.wav"), floatOut));
    EXPECT_TRUE (floatOut.isFloat);
    // The level over full scale survives in the float file.
    EXPECT_GT (floatOut.samples.getMagnitude (0, floatOut.samples.getNumSamples()), 1.0f);

    // The same render at 24 bits must say how many samples were clipped in int.wav but still exit
    // 0.
    const auto asInteger = render (join (hot, { "-o", "int.wav", "--bits", "24" }));
    ASSERT_EQ (asInteger.exitCode, 0);
    EXPECT_TRUE (asInteger.out.contains ("clipped: ") && asInteger.out.contains ("samples in int.wav")) << asInteger.out;

    // Silence through a 16-bit output is dither noise of about one step, not digital silence.
    write (file ("quiet.wav"), sine (1, 9600, 48000.0, 200.0, 0.0f), 48000.0, 32);
    ASSERT_EQ (render ({ "quiet.wav", "-o", "quiet16.wav", "--bits", "16", "--set", "powerPower=off" }).exitCode, 0);
    Audio dithered;
    ASSERT_TRUE (read (file ("quiet16.wav"), dithered));
    EXPECT_EQ (dithered.bits, 16);
    const auto level = dithered.samples.getMagnitude (0, dithered.samples.getNumSamples());
    // One 16-bit step is 1 / 32768; the peak must lie between half a step and three steps.
    EXPECT_GT (level, 0.5f / 32768.0f);
    EXPECT_LT (level, 3.0f / 32768.0f);
}

//==============================================================================
// A higher oversampling factor removes aliasing: a 5 kHz sine at -6 dBFS through machine A at
// 48 kHz, and the strongest spectral line that is not a harmonic of 5 kHz (folded harmonics land
// between them), relative to the tone.
namespace
{
    // Measures the tail of channel 0 only; the input must hold at least 32768 samples.
    double strongestNonHarmonicDecibels (const juce::AudioBuffer<float>& samples, double sampleRate, double toneHz)
    {
        // 2^15 = 32768 points, a bin of 48000 / 32768, about 1.46 Hz at 48 kHz.
        constexpr int order = 15;
        constexpr int size = 1 << order;
        juce::dsp::FFT fft (order);
        // Twice the size, as the frequency-only transform works in place on a buffer of that
        // length.
        std::vector<float> data (2 * size, 0.0f);
        // The last 32768 samples, away from the start of the file.
        const auto* x = samples.getReadPointer (0, samples.getNumSamples() - size);

        // Blackman-Harris: side lobes under -90 dB, so leakage never passes for aliasing.
        for (int i = 0; i < size; ++i)
        {
            const auto p = juce::MathConstants<double>::twoPi * i / (size - 1);
            const auto w = 0.35875 - 0.48829 * std::cos (p) + 0.14128 * std::cos (2 * p) - 0.01168 * std::cos (3 * p);
            data[static_cast<size_t> (i)] = static_cast<float> (w * x[i]);
        }

        // After this the first half of data holds the magnitude of each bin.
        fft.performFrequencyOnlyForwardTransform (data.data());
        const auto binHz = sampleRate / size;
        auto isNearHarmonic = [&] (int bin)
        {
            const auto hz = bin * binHz;
            const auto nearest = std::round (hz / toneHz) * toneHz;
            // Within 8 bins, about 11.7 Hz at 48 kHz, of a multiple of the tone counts as a
            // harmonic.
            return std::abs (hz - nearest) <= 8 * binHz;
        };

        float tone = 0.0f, other = 0.0f;

        // Bins below Nyquist; bin 0 (DC) is skipped.
        for (int bin = 1; bin < size / 2; ++bin)
        {
            const auto magnitude = data[static_cast<size_t> (bin)];

            // The tone's peak is the largest bin within 8 bins of it; lines below 30 Hz and near
            // harmonics are left out of the rest.
            if (std::abs (bin * binHz - toneHz) <= 8 * binHz)
                tone = std::max (tone, magnitude);
            else if (! isNearHarmonic (bin) && bin * binHz > 30.0)
                other = std::max (other, magnitude);
        }

        // The strongest other line relative to the tone in dB, -200 dB if nothing else was found.
        return juce::Decibels::gainToDecibels (other / tone, -200.0f);
    }
} // namespace

TEST_F (RenderProgram, HigherOversamplingRemovesAliasing)
{
    constexpr double rate = 48000.0;
    // 1.5 s of a 5 kHz sine at -6 dBFS at 48 kHz: 72000 samples, more than the 32768 analysed.
    write (file ("sine.wav"), sine (1, static_cast<int> (rate * 1.5), rate, 5000.0, juce::Decibels::decibelsToGain (-6.0f)), rate, 32);

    // Measured level in dB by oversampling factor.
    std::map<int, double> aliasing;

    for (const auto factor : { 2, 4, 8, 16 })
    {
        const auto name = "os" + juce::String (factor) + ".wav";
        ASSERT_EQ (render ({ "sine.wav", "-o", name, "--machine", "A", "--oversampling", juce::String (factor) }).exitCode, 0);
        Audio out;
        ASSERT_TRUE (read (file (name), out));
        aliasing[factor] = strongestNonHarmonicDecibels (out.samples, rate, 5000.0);
        // Printed so the measured levels can be seen when a run is read.
        std::cout << "oversampling " << factor << "x: strongest non-harmonic line " << juce::String (aliasing[factor], 1) << " dB\n";
    }

    // Even 2x must keep aliasing 30 dB under the tone.
    EXPECT_LT (aliasing[2], -30.0);

    // Each higher factor must bring the strongest non-harmonic line at least 15 dB below the 2x
    // level.
    for (const auto factor : { 4, 8, 16 })
        EXPECT_LT (aliasing[factor], aliasing[2] - 15.0) << factor << "x";
}
