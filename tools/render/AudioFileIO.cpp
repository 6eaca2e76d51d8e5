// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioFileIO.h"

#include <cmath>

namespace
{
    // Returns one format manager shared by every reader opened here. Registration sits in the
    // wrapper struct's constructor, so it runs once, when the function-local static is first
    // initialised.
    juce::AudioFormatManager& sharedFormats()
    {
        // Built once, on first use (the message thread: readers are opened there).
        struct Formats
        {
            Formats() { manager.registerBasicFormats(); }
            juce::AudioFormatManager manager;
        };

        static Formats formats;
        return formats.manager;
    }

    juce::String formatOfFile (const juce::File& file)
    {
        // Lower-casing makes the match case-insensitive, so "Take.WAV" gives "wav". Any other
        // extension, or none, gives the empty string, which callers read as "not a format handled
        // here".
        const auto extension = file.getFileExtension().toLowerCase();

        if (extension == ".wav" || extension == ".wave")
            return "wav";
        if (extension == ".aif" || extension == ".aiff")
            return "aiff";
        if (extension == ".flac")
            return "flac";
        if (extension == ".ogg")
            return "ogg";

        return {};
    }
} // namespace

bool AudioFileIO::isAudioFileName (const juce::File& file)
{
    return formatOfFile (file).isNotEmpty();
}

juce::String AudioFileIO::openReader (const juce::File& file, std::unique_ptr<juce::AudioFormatReader>& reader)
{
    // The reader is cleared first, so every early return leaves it null; the caller holds a reader
    // only when the returned string is empty.
    reader.reset();

    if (file.isDirectory())
        return "is a folder";

    {
        // The stream is opened and closed in its own scope only to get the system's reason when
        // the file cannot be read, which createReaderFor would not report.
        juce::FileInputStream probe (file);

        if (probe.failedToOpen())
            return "cannot be read: " + probe.getStatus().getErrorMessage();
    }

    reader.reset (sharedFormats().createReaderFor (file));

    if (reader == nullptr)
        return "not an audio file read here (WAV, AIFF, FLAC, Ogg Vorbis)";

    // A reader needs at least one sample, at least one channel and a rate from 1000 to 768000 Hz.
    // Anything else is dropped before the caller sees it.
    if (reader->lengthInSamples <= 0 || reader->numChannels < 1 || reader->sampleRate < 1000.0 || reader->sampleRate > 768000.0)
    {
        reader.reset();
        return "holds no audio";
    }

    // JUCE's WAV and AIFF readers trust the length in the header and read silence past the end of
    // a cut-off file: a file shorter than its header says is refused instead.
    const auto format = formatOfFile (file);

    if (format == "wav" || format == "aiff")
    {
        // Example: stereo 24-bit gives 2 × 24 / 8 = 6 bytes a frame, so a header claiming 100000
        // frames needs more than 600000 bytes. The sample data is compared with the whole file
        // size, header included, and a zero bit depth skips the check.
        const auto bytesPerFrame = static_cast<juce::int64> (reader->numChannels) * reader->bitsPerSample / 8;

        if (bytesPerFrame > 0 && reader->lengthInSamples * bytesPerFrame > file.getSize())
        {
            reader.reset();
            return "is truncated (shorter than its header says)";
        }
    }

    return {};
}

juce::String AudioFileIO::chooseFormat (const juce::String& requested, const juce::File& outputName, const juce::File& input)
{
    // A requested format is returned as given, unchecked; createWriter refuses names it cannot
    // write.
    if (requested.isNotEmpty())
        return requested;

    const auto fromOutput = formatOfFile (outputName);

    // Ogg is only read, never written here, so an .ogg name falls through. Output "x.ogg" with
    // input "a.flac" gives "flac", and with input "b.ogg" it gives "wav".
    if (fromOutput.isNotEmpty() && fromOutput != "ogg")
        return fromOutput;

    const auto fromInput = formatOfFile (input);
    return fromInput.isEmpty() || fromInput == "ogg" ? juce::String ("wav") : fromInput;
}

juce::String AudioFileIO::extensionOf (const juce::String& format)
{
    // Only AIFF differs from its format name: "aiff" gives ".aif", while "flac" gives ".flac".
    return format == "aiff" ? ".aif" : "." + format;
}

int AudioFileIO::chooseBits (int requested, const juce::String& format, int inputBits, bool inputIsFloat)
{
    const auto holdsFloat = format == "wav";

    // Of the formats written, only WAV holds 32-bit floats, so 32 for FLAC or AIFF gives 0, which
    // the caller reports. Any other request passes through unchanged.
    if (requested != 0)
        return requested == 32 && ! holdsFloat ? 0 : requested;

    if (inputIsFloat)
        return holdsFloat ? 32 : 24;

    // Integer input with 16 bits or fewer keeps 16, so 8-bit becomes 16. Wider input gets 24,
    // including 32-bit integer input.
    return inputBits <= 16 ? 16 : 24;
}

std::unique_ptr<juce::AudioFormatWriter> AudioFileIO::createWriter (const juce::File& file,
    const juce::String& format,
    double sampleRate,
    int numChannels,
    int bits,
    juce::String& problem)
{
    std::unique_ptr<juce::AudioFormat> audioFormat;

    if (format == "wav")
        audioFormat = std::make_unique<juce::WavAudioFormat>();
    else if (format == "aiff")
        audioFormat = std::make_unique<juce::AiffAudioFormat>();
    else if (format == "flac")
        audioFormat = std::make_unique<juce::FlacAudioFormat>();

    if (audioFormat == nullptr)
    {
        problem = "cannot write format " + format;
        return {};
    }

    // Deleted first because JUCE's FileOutputStream opens an existing file positioned at its end
    // rather than truncating it.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (stream->failedToOpen())
    {
        problem = "cannot write " + file.getFullPathName() + ": " + stream->getStatus().getErrorMessage();
        return {};
    }

    // A WAV writer of 32 bits writes floats.
    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (stream.get(),
        sampleRate,
        static_cast<unsigned int> (numChannels),
        bits,
        {},
        0));

    // A failed createWriterFor leaves the stream with the unique_ptr here, which closes it on
    // return; ownership passes to the writer only on success.
    if (writer == nullptr)
    {
        problem = "cannot write " + juce::String (bits) + "-bit " + format.toUpperCase() + " at " + juce::String (sampleRate) + " Hz";
        return {};
    }

    stream.release(); // the writer owns it now
    return writer;
}

//==============================================================================
AudioFileIO::OutputConditioner::OutputConditioner (int bitsToUse, juce::int64 seed)
    : bits (bitsToUse)
    , random (seed)
{
}

void AudioFileIO::OutputConditioner::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // Float output gets no dither and no clip count, since a float file keeps values beyond full
    // scale.
    if (bits == 32)
        return;

    // Triangular dither of one least significant bit either way: the difference of two uniform
    // values. JUCE's 16-bit writers truncate (they drop the low half of a 32-bit integer), so half
    // a step is added to make that truncation round to the nearest step.
    const auto lsb = bits == 16 ? 1.0f / 32768.0f : 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto& sample = buffer.getWritePointer (ch)[i];

            // For 24 bits lsb is zero, so samples are only counted. For 16 bits the added amount
            // lies between -0.5 and 1.5 steps of 1/32768.
            if (lsb > 0.0f)
                sample += (random.nextFloat() - random.nextFloat() + 0.5f) * lsb;

            // The count is taken after dithering, once for each channel sample: a stereo frame
            // over full scale on both sides counts 2.
            if (std::abs (sample) > 1.0f)
                ++clipped;
        }
    }
}
