// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** Reading and writing the renderer's audio files through JUCE's formats. */
namespace AudioFileIO
{
    /** True for the extensions the renderer reads: wav, wave, aif, aiff, flac, ogg. */
    bool isAudioFileName (const juce::File& file);

    /** Opens file for reading. Returns an empty string, or why the file cannot be rendered (cannot
        be opened, not a format read here, no audio, shorter than its header says). */
    juce::String openReader (const juce::File& file, std::unique_ptr<juce::AudioFormatReader>& reader);

    /** The format an output gets: "wav", "flac" or "aiff". requested wins; else the output
        name's extension; else the input's format (Ogg Vorbis becomes WAV). */
    juce::String chooseFormat (const juce::String& requested, const juce::File& outputName, const juce::File& input);

    /** The usual extension of a format, with its dot. */
    juce::String extensionOf (const juce::String& format);

    /** The output depth: requested (16, 24, 32 meaning float) or else the input's own (float input
        gives float where the format holds it; 8-bit gives 16; other integer depths above 24 give
        24). Returns 0 when requested cannot be written in format. */
    int chooseBits (int requested, const juce::String& format, int inputBits, bool inputIsFloat);

    /** Opens a writer on file (replacing it). Returns null with a reason when it cannot. */
    std::unique_ptr<juce::AudioFormatWriter> createWriter (const juce::File& file,
        const juce::String& format,
        double sampleRate,
        int numChannels,
        int bits,
        juce::String& problem);

    /**
        Prepares float samples for an output of a given depth: TPDF dither for 16 bits (a fixed
        seed, so a render never depends on anything but its input and settings), and a count of
        the samples an integer output clips. Float outputs pass untouched.
    */
    class OutputConditioner
    {
    public:
        OutputConditioner (int bits, juce::int64 seed);

        /** Dithers (16 bits) and counts clipped samples in the first numSamples of buffer. */
        void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

        /** Samples beyond full scale so far in an integer output. */
        juce::int64 getClippedSamples() const noexcept { return clipped; }

    private:
        const int bits;
        juce::Random random;
        juce::int64 clipped = 0;
    };
} // namespace AudioFileIO
