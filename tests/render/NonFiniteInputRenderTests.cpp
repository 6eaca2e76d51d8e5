// SPDX-License-Identifier: GPL-3.0-or-later
// A float input file with NaN or infinite samples: the renderer still writes a clean output, says
// which file held how many such samples, in the file's line and after the batch, and exits 0.
#include "RenderTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace RenderTest;

TEST_F (RenderProgram, NamesEachInputThatHeldNonFiniteSamples)
{
    struct Input
    {
        const char* name;
        std::vector<std::pair<int, int>> badSamples; // channel, index
    };

    const Input inputs[] = {
        { "clean.wav", {} },
        { "one-nan.wav", { { 0, 1000 } } },
        { "three-bad.wav", { { 1, 10 }, { 0, 4000 }, { 1, 9599 } } },
    };

    const auto inputFolder = file ("in");
    ASSERT_TRUE (inputFolder.createDirectory());
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };

    for (const auto& input : inputs)
    {
        auto samples = sine (2, 9600, 48000.0, 220.0, 0.25f);

        for (size_t k = 0; k < input.badSamples.size(); ++k)
            samples.setSample (input.badSamples[k].first, input.badSamples[k].second, badValues[k % 3]);

        write (inputFolder.getChildFile (input.name), samples, 48000.0, 32);
    }

    for (const auto quiet : { false, true })
    {
        SCOPED_TRACE (quiet ? "quiet" : "verbose");
        juce::StringArray arguments { "in", "-o", quiet ? "out-quiet" : "out", "--bits", "32f" };

        if (quiet)
            arguments.add ("--quiet");

        const auto run = render (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.err;

        for (const auto& input : inputs)
        {
            const auto count = static_cast<int> (input.badSamples.size());
            const auto note = "non-finite: " + juce::String (count) + " samples in in/" + input.name;
            EXPECT_EQ (run.out.contains (note), count > 0) << note << "\n"
                                                           << run.out;

            // The file's own line, when lines are shown, says it too.
            const auto line = "in/" + juce::String (input.name) + " held " + juce::String (count) + " non-finite samples";
            EXPECT_EQ (run.out.contains (line), count > 0 && ! quiet) << line << "\n"
                                                                      << run.out;

            Audio written;
            ASSERT_TRUE (read (file (arguments[2]).getChildFile (input.name), written));

            for (int ch = 0; ch < written.samples.getNumChannels(); ++ch)
                for (int i = 0; i < written.samples.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (written.samples.getSample (ch, i))) << input.name << " channel " << ch << " sample " << i;

            // Audio carries on around the bad samples: the end of the file is not silent.
            EXPECT_GT (written.samples.getMagnitude (written.samples.getNumSamples() - 2400, 2400), 0.05f) << input.name;
        }
    }
}
