// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "helpers/ScopedTemporaryHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

/**
    Runs the built vantrel3-render and reads and writes the audio files around it. Each test
    gets its own HOME (so its own preset folder) and its own working folder.
*/
namespace RenderTest
{
    /** What one run of the program gave. */
    struct ProgramRun
    {
        int exitCode = -1;
        juce::String out, err;

        /** The output lines without the summary (the last line, which holds timings). */
        juce::StringArray linesWithoutSummary() const;
    };

    /** Runs the program with these arguments in folder, stdout and stderr kept apart. */
    ProgramRun runProgram (const juce::StringArray& arguments, const juce::File& folder);

    /** An audio file read whole, with what its header says. */
    struct Audio
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
        int bits = 0;
        bool isFloat = false;
        juce::String formatName;
    };

    /** A file's bytes (empty when it cannot be read). */
    juce::MemoryBlock bytesOf (const juce::File& file);

    /** Reads a file whole; fails the test (and returns false) when it cannot. */
    bool read (const juce::File& file, Audio& result);

    /** Writes samples as WAV, AIFF or FLAC (by extension) at bits (32 means float WAV). */
    void write (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bits);

    /** A sine of this many channels (each a little detuned), for inputs. */
    juce::AudioBuffer<float> sine (int channels, int numSamples, double sampleRate, double hz, float amplitude);

    /** The largest sample difference over the common length, or infinity when the shapes differ. */
    float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

    /** Index of the first sample where the two differ (or -1). */
    int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

    /** The reported delay of a processor prepared as the renderer prepares it. */
    int processorLatency (double sampleRate, int blockSize, int oversampling = 2);

    /** A HOME and a working folder of the test's own. */
    class RenderProgram : public ::testing::Test
    {
    protected:
        ScopedTemporaryHome home;
        const juce::File folder { home.getFolder().getChildFile ("work") };

        void SetUp() override { folder.createDirectory(); }

        ProgramRun render (const juce::StringArray& arguments) { return runProgram (arguments, folder); }

        juce::File file (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }
    };
} // namespace RenderTest
