// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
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

    /** -o was written with a trailing slash: a folder, even for one input and even when it does
        not exist yet. */
    bool outputNamesFolder = false;

    /** "wav", "flac", "aiff", or empty for each input's own format. */
    juce::String format;

    /** Output bits: 0 for the input's own depth, 16 (dithered), 24, or 32 for 32-bit float. */
    int bits = 0;

    bool force = false;
    bool quiet = false;

    /** An existing output is kept and counted as skipped without making the exit code 1. */
    bool skipExisting = false;

    /** The preset to start from, as given (a .rcp file, or a name as --list-presets shows it). */
    juce::String preset;

    /** The bytes of the preset --preset resolved to (set by resolveAndCheck; empty for none). */
    juce::MemoryBlock presetBytes;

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

    /** Reads the preset's bytes and checks every --machine. Returns an empty string or a reason
        naming the argument (bad usage). The values of --set and --at are checked against each
        input's rate once the inputs are known (RenderPlan::checkAtInputRates). Message thread. */
    juce::String resolveAndCheck (RenderOptions& options, RuvidedorAudioProcessor& processor);

    /** Each --set and --at in command-line order as the user wrote it ("--set id=value"), with
        why its value does not fit the processor at its current rate (empty when it does). */
    std::vector<std::pair<juce::String, juce::String>> checkValues (const RenderOptions& options, RuvidedorAudioProcessor& processor);

    /** A preset the renderer can start from: one of the factory bank built into the program, or
        a file in the user's preset folder. */
    struct PresetChoice
    {
        /** As --list-presets shows it: "Factory/Warm Reel", "Mine/Crunchy". */
        juce::String name;

        /** The user's file, or juce::File() for a built-in preset. */
        juce::File file;

        /** The built-in preset's bytes (a user's file is read when chosen). */
        juce::MemoryBlock builtInBytes;
    };

    /** The built-in presets ("Default" and the factory bank as "Factory/NAME") and every preset in the user's preset folder,
        sorted by name (case-insensitive). A user's file of the same name as a built-in preset
        takes its place, as it does in the plug-in's menu. Reads the preset folder, writes nothing. */
    std::vector<PresetChoice> listPresets (RuvidedorAudioProcessor& processor);

    /** Finds a preset by file path (ending in .rcp) or by name: a name as listPresets gives it,
        or just its last part when that is unique. Fills bytes on success. Returns an empty string
        or why not (none, unreadable, or several that match, listed). */
    juce::String findPreset (const juce::String& nameOrPath, RuvidedorAudioProcessor& processor, juce::MemoryBlock& bytes);
} // namespace RenderCommandLine
