// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class RuvidedorAudioProcessor;

/** Everything the command line of vantrel3-render asks for. */
struct RenderOptions
{
    /** What the program does once the options are read. */
    enum class Action
    {
        render,
        listParameters,
        listPresets,
        showHelp,
        showVersion
    };

    /** A setting in command-line order: "id=value", or a machine letter for --machine. */
    struct Setting
    {
        bool isMachine = false;
        juce::String text;
    };

    /** A parameter change in the middle of a render (--at SECONDS id=value). */
    struct Change
    {
        double seconds = 0.0;
        juce::String assignment;
    };

    Action action = Action::render;

    /** Input files and folders (folders are searched recursively), in the order given. */
    juce::Array<juce::File> inputs;

    /** -o: a file for one input file, else a folder. */
    juce::File output;

    /** "wav", "flac", "aiff", or empty for each input's own format. */
    juce::String format;

    /** Output bits: 0 for the input's own depth, 16 (dithered), 24, or 32 for 32-bit float. */
    int bits = 0;

    bool force = false;
    bool quiet = false;

    /** The preset to start from, as given (a .rcp file or a name in the preset folder). */
    juce::String preset;

    /** The file --preset resolved to (set by resolveAndCheck). */
    juce::File presetFile;

    std::vector<Setting> settings;
    std::vector<Change> changes;

    /** Seconds of ring-out appended after each input. */
    double tailSeconds = 0.0;

    /** Oversampling factor of the machine section: 2, 4, 8 or 16. */
    int oversampling = 2;

    /** Files rendered at once. */
    int jobs = 1;

    /** Processing block size in samples. */
    int blockSize = 512;

    /** Length of the generated demo signal (used when there is no input), and its rate. */
    double demoSeconds = 0.0;
    double demoRate = 48000.0;

    /** Removes the processor's reported delay so that the output lines up with its input. */
    bool compensateLatency = true;
};

namespace RenderCommandLine
{
    /** The help text. */
    juce::String usage();

    /** Reads the arguments (without the program's name) into options. Returns an empty string
        when they make sense, else a one-line reason (bad usage: the program exits with 2). */
    juce::String parse (const juce::StringArray& arguments, RenderOptions& options);

    /** Finds the preset file and checks every --set, --machine and --at against the processor's
        parameters at the given rate (the sample ratio's range in Hz follows it). Returns an empty
        string or a reason naming the argument (bad usage). Message thread. */
    juce::String resolveAndCheck (RenderOptions& options, RuvidedorAudioProcessor& processor, double sampleRate);

    /** Finds a preset by file path (ending in .rcp) or by name: its path in the preset folder
        without extension, or just its file name when that is unique. Returns an empty string or
        why not (none, or several that match, listed). */
    juce::String findPreset (const juce::String& nameOrPath, RuvidedorAudioProcessor& processor, juce::File& result);
} // namespace RenderCommandLine
