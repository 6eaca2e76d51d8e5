// SPDX-License-Identifier: GPL-3.0-or-later
// Reference renders: half a second of the demo signal through each machine and each factory
// preset, compared with the files stored in tests/render/goldens. A change in any stage of the
// chain, in a machine or in a preset's values shows up here.
//
// After an intended change of sound, regenerate the references on purpose and commit them:
//
//   VANTREL3_REGENERATE_GOLDENS=1 ctest --test-dir build -R GoldenRender
//
// The references are 24-bit FLAC (steps of 1.2e-7); the comparison allows 1e-5 (-100 dBFS), so a
// change far below the audible level still shows.
#include "RenderTestHelpers.h"

#include "presets/FactoryPresetBank.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace RenderTest;

namespace
{
    struct Golden
    {
        juce::String name;
        juce::StringArray arguments;
    };

    std::vector<Golden> goldens()
    {
        std::vector<Golden> list;

        for (const auto* letter : { "A", "B", "C", "D", "E", "F" })
            list.push_back ({ "machine-" + juce::String (letter), { "--machine", letter } });

        for (int i = 0; i < FactoryPresetBank::getNumPresets(); ++i)
        {
            const juce::String name (FactoryPresetBank::getPreset (i).name);
            list.push_back ({ "preset-" + name.replaceCharacter (' ', '-'), { "--preset", "Factory/" + name } });
        }

        return list;
    }

    void PrintTo (const Golden& golden, std::ostream* stream)
    {
        *stream << golden.name;
    }

    bool regenerating()
    {
        return juce::SystemStats::getEnvironmentVariable ("VANTREL3_REGENERATE_GOLDENS", {}) == "1";
    }

    /** About 80 steps of the 24-bit references: well above their rounding, far below hearing. */
    constexpr float tolerance = 1.0e-5f;
} // namespace

class GoldenRender : public RenderProgram
    , public ::testing::WithParamInterface<Golden>
{
};

TEST_P (GoldenRender, MatchesTheStoredReference)
{
    auto arguments = GetParam().arguments;
    arguments.addArray ({ "--demo", "0.5", "--rate", "48000", "--bits", "32f", "-o", "render.wav" });
    const auto run = render (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    Audio rendered;
    ASSERT_TRUE (read (file ("render.wav"), rendered));
    ASSERT_EQ (rendered.samples.getNumChannels(), 2);
    ASSERT_EQ (rendered.samples.getNumSamples(), 24000);

    const auto reference = juce::File (VANTREL3_GOLDEN_FOLDER).getChildFile (GetParam().name + ".flac");

    if (regenerating())
    {
        write (reference, rendered.samples, 48000.0, 24);
        std::cout << "wrote " << reference.getFullPathName() << "\n";
    }

    ASSERT_TRUE (reference.existsAsFile()) << reference.getFullPathName() << " is missing; VANTREL3_REGENERATE_GOLDENS=1 writes it";
    Audio stored;
    ASSERT_TRUE (read (reference, stored));
    EXPECT_LE (maxDifference (rendered.samples, stored.samples), tolerance);
}

INSTANTIATE_TEST_SUITE_P (MachinesAndFactoryPresets,
    GoldenRender,
    ::testing::ValuesIn (goldens()),
    [] (const ::testing::TestParamInfo<Golden>& golden)
    { return golden.param.name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString(); });

// The golden list follows the bank, so a preset without a reference cannot slip through.
TEST (GoldenRenderFiles, EveryStoredReferenceBelongsToAMachineOrAFactoryPreset)
{
    juce::StringArray expected;

    for (const auto& golden : goldens())
        expected.add (golden.name + ".flac");

    for (const auto& stored : juce::File (VANTREL3_GOLDEN_FOLDER).findChildFiles (juce::File::findFiles, false, "*.flac"))
        EXPECT_TRUE (expected.contains (stored.getFileName())) << stored.getFileName() << " is left over";
}
