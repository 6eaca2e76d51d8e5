// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenderTestHelpers.h"

#include "processor/PluginProcessor.h"

#include <cstdlib>
#include <sys/wait.h>

// Trimming the end first keeps a trailing newline from making an empty last line, so the line
// removed is the real summary line.
juce::StringArray RenderTest::ProgramRun::linesWithoutSummary() const
{
    auto lines = juce::StringArray::fromLines (out.trimEnd());

    if (! lines.isEmpty())
        lines.remove (lines.size() - 1);

    return lines;
}

RenderTest::ProgramRun RenderTest::runProgram (const juce::StringArray& arguments, const juce::File& folder)
{
    // The captures sit beside the working folder, not inside it: for a folder "work" they are
    // "work.stdout" and "work.stderr", so the program's own outputs in the folder are not mixed
    // with them.
    const auto outFile = folder.getSiblingFile (folder.getFileName() + ".stdout");
    const auto errFile = folder.getSiblingFile (folder.getFileName() + ".stderr");
    // Wraps text in single quotes for the shell, turning each embedded quote into '\'' (close,
    // escaped quote, reopen), so "it's" becomes 'it'\''s' and paths with spaces stay one argument.
    auto quote = [] (const juce::String& text)
    { return "'" + text.replace ("'", "'\\''") + "'"; };

    juce::String command = "cd " + quote (folder.getFullPathName()) + " && " + quote (VANTREL3_RENDER_PROGRAM);

    for (const auto& argument : arguments)
        command << " " << quote (argument);

    // Input comes from /dev/null so a program that reads stdin gets end of file at once instead of
    // waiting.
    command << " > " << quote (outFile.getFullPathName()) << " 2> " << quote (errFile.getFullPathName()) << " < /dev/null";

    const auto status = std::system (command.toRawUTF8());
    ProgramRun run;
    // Only a normal exit gives its status; a run ended by a signal reports -1, the same as the
    // default.
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    run.out = outFile.loadFileAsString();
    run.err = errFile.loadFileAsString();
    return run;
}

juce::MemoryBlock RenderTest::bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

bool RenderTest::read (const juce::File& file, Audio& result)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << file.getFullPathName();
        return false;
    }

    // The buffer takes its channel count and length from the header, so the whole file is read in
    // one call from its first sample.
    result.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&result.samples, 0, result.samples.getNumSamples(), 0, true, true);
    result.sampleRate = reader->sampleRate;
    result.bits = static_cast<int> (reader->bitsPerSample);
    result.isFloat = reader->usesFloatingPointData;
    result.formatName = reader->getFormatName();
    return true;
}

void RenderTest::write (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bits)
{
    std::unique_ptr<juce::AudioFormat> format;
    const auto extension = file.getFileExtension().toLowerCase();

    // The extension is lowercased first, so ".AIFF" and ".aif" both pick AIFF; any other
    // extension, or none, writes WAV.
    if (extension == ".flac")
        format = std::make_unique<juce::FlacAudioFormat>();
    else if (extension == ".aif" || extension == ".aiff")
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    file.getParentDirectory().createDirectory();
    // Deleting first makes the new file start empty, since a FileOutputStream on an existing file
    // writes after its old contents.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(),
        sampleRate,
        static_cast<unsigned int> (samples.getNumChannels()),
        bits,
        {},
        0));
    ASSERT_NE (writer, nullptr) << file.getFullPathName();
    // The writer owns the stream once it is created, so ownership is handed over only after the
    // writer is known to exist; on an earlier failed assertion the unique_ptr still deletes the
    // stream.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()));
}

juce::AudioBuffer<float> RenderTest::sine (int channels, int numSamples, double sampleRate, double hz, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * (1.0 + 0.01 * ch) * i / sampleRate)));

    return buffer;
}

float RenderTest::maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Infinity makes every tolerance comparison fail when the channel counts or lengths differ.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    float largest = 0.0f;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

    return largest;
}

int RenderTest::firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Sample index is the outer loop, so the index returned is the earliest in time on any shared
    // channel; buffers equal over their shared part return -1 even when their lengths differ.
    const auto length = std::min (a.getNumSamples(), b.getNumSamples());

    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < std::min (a.getNumChannels(), b.getNumChannels()); ++ch)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return i;

    return -1;
}

int RenderTest::processorLatency (double sampleRate, int blockSize, int oversampling)
{
    RuvidedorAudioProcessor processor;
    // The oversampling factor is set before prepareToPlay, and the latency is read after it.
    processor.setMachineOversamplingFactor (oversampling);
    processor.prepareToPlay (sampleRate, blockSize);
    return processor.getLatencySamples();
}
