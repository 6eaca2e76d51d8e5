// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's batch runner with several worker threads: every job written once, in order,
// the same bytes as one worker gives. This is here (not with the program's own tests) so that the
// thread sanitizer sees the workers hand their results back.
#include "BatchRunner.h"
#include "RenderJob.h"
#include "RenderOptions.h"

#include "helpers/ScopedTemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace
{
    void writeTone (const juce::File& file, int channels, int numSamples, double hz)
    {
        juce::AudioBuffer<float> samples (channels, numSamples);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                samples.setSample (ch, i, 0.4f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * (1.0 + 0.01 * ch) * i / 48000.0)));

        file.getParentDirectory().createDirectory();
        file.deleteFile();
        auto stream = file.createOutputStream();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, static_cast<unsigned int> (channels), 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (samples, 0, numSamples));
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** Plans and runs a batch of inputFolder into outputFolder with this many workers. */
    BatchSummary renderBatch (const juce::File& inputFolder, const juce::File& outputFolder, int workers, juce::String& out, juce::String& err)
    {
        RenderOptions options;
        options.inputs.add (inputFolder);
        options.output = outputFolder;
        options.jobs = workers;
        options.quiet = false;
        options.settings.push_back ({ true, "B" });

        std::vector<RenderJob> jobs;
        EXPECT_EQ (RenderPlan::makeJobs (options, jobs), "");

        std::ostringstream outStream, errStream;
        const auto summary = BatchRunner::run (options, jobs, outStream, errStream, false);
        out = outStream.str();
        err = errStream.str();
        return summary;
    }
} // namespace

TEST (BatchRunner, SeveralWorkersWriteEveryFileOnceWithTheBytesOfOne)
{
    ScopedTemporaryHome home;
    const auto folder = home.getFolder();
    constexpr int files = 6;

    for (int i = 0; i < files; ++i)
        writeTone (folder.getChildFile ("in/take" + juce::String (i) + ".wav"), 1 + i % 2, 2000 + 700 * i, 110.0 * (i + 1));

    juce::String outOne, errOne, outMany, errMany;
    const auto one = renderBatch (folder.getChildFile ("in"), folder.getChildFile ("one"), 1, outOne, errOne);
    const auto many = renderBatch (folder.getChildFile ("in"), folder.getChildFile ("many"), 4, outMany, errMany);

    EXPECT_EQ (one.written, files) << errOne;
    EXPECT_EQ (many.written, files) << errMany;
    EXPECT_EQ (many.exitCode(), 0);
    EXPECT_EQ (errMany, "");

    for (int i = 0; i < files; ++i)
    {
        const auto name = "take" + juce::String (i) + ".wav";
        SCOPED_TRACE (name);
        const auto reference = bytesOf (folder.getChildFile ("one/" + name));
        ASSERT_GT (reference.getSize(), 44u);
        EXPECT_EQ (bytesOf (folder.getChildFile ("many/" + name)), reference);

        // Reported in the jobs' order whatever order the workers finished in.
        EXPECT_EQ (outMany.indexOf ("take" + juce::String (i)) < outMany.indexOf ("take" + juce::String (i + 1)), i + 1 < files);
    }

    // Rendering wrote nothing into the home's folders (no preset folder, no settings).
    EXPECT_FALSE (home.getDocumentsFolder().exists());
}
