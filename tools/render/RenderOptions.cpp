// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenderOptions.h"

#include "presets/ParameterSettings.h"
#include "processor/PluginProcessor.h"
#include "processor/StateBytes.h"

#include <cmath>
#include <thread>

namespace
{
    juce::File fileFromArgument (const juce::String& text)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (text);
    }

    bool readNumber (const juce::String& text, double& result)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
            return false;

        result = trimmed.getDoubleValue();
        return std::isfinite (result);
    }

    bool readWhole (const juce::String& text, int& result)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || trimmed.length() > 9 || ! trimmed.containsOnly ("0123456789"))
            return false;

        result = trimmed.getIntValue();
        return true;
    }
} // namespace

juce::String RenderCommandLine::usage()
{
    return "usage: vantrel3-render [options] INPUT... -o OUTPUT\n"
           "       vantrel3-render [options] --demo SECONDS -o OUTPUT.wav\n"
           "       vantrel3-render --list-params | --list-presets\n"
           "\n"
           "Renders audio files (WAV, AIFF, FLAC, Ogg Vorbis; folders recursively) through the\n"
           "Vantrel3 processor. OUTPUT is a file for one input file, else a folder in which the\n"
           "input tree is mirrored.\n"
           "\n"
           "  -o, --output PATH        output file or folder\n"
           "  --format wav|flac|aiff   output format (default: the input's; Ogg Vorbis gives WAV)\n"
           "  --bits 16|24|32f         output depth (default: the input's); 16 is TPDF-dithered\n"
           "  --force                  replace existing outputs (inputs are never replaced)\n"
           "  --preset FILE.rcp|NAME   start from a preset (NAME as --list-presets shows it, or\n"
           "                           its file name when unique)\n"
           "  --set ID=VALUE           set a parameter in its own units (switches: on/off)\n"
           "  --machine A..F           switch that machine on and the other five off\n"
           "  --at SECONDS ID=VALUE    change a parameter at the block holding that time\n"
           "  --tail SECONDS           append the ring-out after each input\n"
           "  --oversampling 2|4|8|16  machine section oversampling (default 2, as the plug-in)\n"
           "  --jobs N                 files rendered at once (default: number of cores)\n"
           "  --block N                processing block size (default 512)\n"
           "  --quiet                  no progress bar and no line per written file\n"
           "  --demo SECONDS           render the generated demo signal (no inputs)\n"
           "  --rate HZ                sample rate of the demo signal (default 48000)\n"
           "  --no-latency-compensation  keep the oversampling delay in the output\n"
           "  --list-params            list the parameters with their ranges and defaults\n"
           "  --list-presets           list the presets in the preset folder\n"
           "  -h, --help               show this help\n"
           "  --version                show the program's version\n"
           "\n"
           "Exit codes: 0 all written, 1 some files failed or were skipped, 2 bad usage.\n";
}

juce::String RenderCommandLine::parse (const juce::StringArray& arguments, RenderOptions& options)
{
    options.jobs = juce::jmax (1, static_cast<int> (std::thread::hardware_concurrency()));

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // Options without a value.
        if (argument == "--force")
            options.force = true;
        else if (argument == "--quiet" || argument == "-q")
            options.quiet = true;
        else if (argument == "--list-params")
            options.action = RenderOptions::Action::listParameters;
        else if (argument == "--list-presets")
            options.action = RenderOptions::Action::listPresets;
        else if (argument == "--help" || argument == "-h")
            options.action = RenderOptions::Action::showHelp;
        else if (argument == "--version")
            options.action = RenderOptions::Action::showVersion;
        else if (argument == "--no-latency-compensation")
            options.compensateLatency = false;
        else if (! argument.startsWith ("-") || argument == "-")
            options.inputs.add (fileFromArgument (argument));
        else
        {
            static const juce::StringArray takesValue { "-o", "--output", "--input", "--format", "--bits", "--preset", "--set", "--machine", "--at", "--tail", "--oversampling", "--jobs", "--block", "--demo", "--seconds", "--rate" };

            if (! takesValue.contains (argument))
                return "unknown option " + argument;

            const auto needed = argument == "--at" ? 2 : 1;

            if (i + needed >= arguments.size())
                return argument + " needs " + (needed == 2 ? "SECONDS and ID=VALUE" : "a value");

            const auto value = arguments[++i];
            double number = 0.0;
            int whole = 0;

            if (argument == "-o" || argument == "--output")
                options.output = fileFromArgument (value);
            else if (argument == "--input")
                options.inputs.add (fileFromArgument (value));
            else if (argument == "--format")
            {
                options.format = value.toLowerCase();

                if (options.format == "aif")
                    options.format = "aiff";

                if (! juce::StringArray { "wav", "flac", "aiff" }.contains (options.format))
                    return "--format " + value + ": use wav, flac or aiff";
            }
            else if (argument == "--bits")
            {
                if (value == "16" || value == "24")
                    options.bits = value.getIntValue();
                else if (value == "32f" || value == "32")
                    options.bits = 32;
                else
                    return "--bits " + value + ": use 16, 24 or 32f";
            }
            else if (argument == "--preset")
                options.preset = value;
            else if (argument == "--set")
                options.settings.push_back ({ false, value });
            else if (argument == "--machine")
                options.settings.push_back ({ true, value });
            else if (argument == "--at")
            {
                if (! readNumber (value, number) || number < 0.0)
                    return "--at " + value + ": SECONDS must be a number of seconds from 0 up";

                options.changes.push_back ({ number, arguments[++i] });
            }
            else if (argument == "--tail")
            {
                if (! readNumber (value, number) || number < 0.0 || number > 600.0)
                    return "--tail " + value + ": use seconds in 0..600";

                options.tailSeconds = number;
            }
            else if (argument == "--oversampling")
            {
                if (! readWhole (value, whole) || (whole != 2 && whole != 4 && whole != 8 && whole != 16))
                    return "--oversampling " + value + ": use 2, 4, 8 or 16";

                options.oversampling = whole;
            }
            else if (argument == "--jobs")
            {
                if (! readWhole (value, whole) || whole < 1 || whole > 256)
                    return "--jobs " + value + ": use 1..256";

                options.jobs = whole;
            }
            else if (argument == "--block")
            {
                if (! readWhole (value, whole) || whole < 1 || whole > 65536)
                    return "--block " + value + ": use 1..65536";

                options.blockSize = whole;
            }
            else if (argument == "--demo" || argument == "--seconds")
            {
                if (! readNumber (value, number) || number <= 0.0 || number > 3600.0)
                    return argument + " " + value + ": use seconds in 0..3600";

                options.demoSeconds = number;
            }
            else if (argument == "--rate")
            {
                if (! readNumber (value, number) || number < 8000.0 || number > 384000.0)
                    return "--rate " + value + ": use 8000..384000";

                options.demoRate = number;
            }
        }
    }

    if (options.action != RenderOptions::Action::render)
        return {};

    if (options.inputs.isEmpty() && options.demoSeconds <= 0.0)
        return "no input (give files or folders, or --demo SECONDS)";

    if (! options.inputs.isEmpty() && options.demoSeconds > 0.0)
        return "--demo renders the generated signal; it takes no input files";

    if (options.output == juce::File())
        return "no output (-o FILE or FOLDER)";

    if (options.bits == 32 && (options.format == "flac" || options.format == "aiff"))
        return "--bits 32f needs WAV: " + options.format.toUpperCase() + " holds 16 or 24 bits";

    return {};
}

juce::String RenderCommandLine::findPreset (const juce::String& nameOrPath, RuvidedorAudioProcessor& processor, juce::File& result)
{
    const auto& manager = *processor.presetManager;

    if (nameOrPath.endsWithIgnoreCase (manager.presetExtension))
    {
        result = fileFromArgument (nameOrPath);
        return result.existsAsFile() ? juce::String() : "--preset " + nameOrPath + ": no such file";
    }

    juce::Array<juce::File> byPath, byFileName;

    for (const auto& file : manager.findPresetFiles())
    {
        if (manager.getPresetName (file).equalsIgnoreCase (nameOrPath))
            byPath.add (file);
        else if (file.getFileNameWithoutExtension().equalsIgnoreCase (nameOrPath))
            byFileName.add (file);
    }

    const auto& matches = byPath.isEmpty() ? byFileName : byPath;

    if (matches.size() == 1)
    {
        result = matches.getFirst();
        return {};
    }

    if (matches.isEmpty())
        return "--preset " + nameOrPath + ": no such preset in " + manager.presetFolder.getFullPathName() + " (--list-presets lists them)";

    juce::StringArray names;

    for (const auto& file : matches)
        names.add (manager.getPresetName (file));

    return "--preset " + nameOrPath + " is ambiguous: " + names.joinIntoString (", ");
}

juce::String RenderCommandLine::resolveAndCheck (RenderOptions& options, RuvidedorAudioProcessor& processor, double sampleRate)
{
    if (options.preset.isNotEmpty())
    {
        if (const auto problem = findPreset (options.preset, processor, options.presetFile); problem.isNotEmpty())
            return problem;

        juce::MemoryBlock bytes;

        if (! options.presetFile.loadFileAsData (bytes) || ! StateBytes::isReadableValueTree (bytes.getData(), bytes.getSize()))
            return "--preset " + options.preset + ": " + options.presetFile.getFullPathName() + " is not a preset file";
    }

    processor.setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    auto& state = *processor.parameters;

    for (const auto& setting : options.settings)
    {
        juce::Array<ParameterSettings::Value> machine;
        ParameterSettings::Value value;

        if (setting.isMachine)
        {
            if (const auto problem = ParameterSettings::parseMachine (state, setting.text, machine); problem.isNotEmpty())
                return "--machine " + setting.text + ": " + problem;
        }
        else if (const auto problem = ParameterSettings::parseAssignment (state, setting.text, value); problem.isNotEmpty())
        {
            return "--set " + setting.text + ": " + problem;
        }
    }

    for (const auto& change : options.changes)
    {
        ParameterSettings::Value value;

        if (const auto problem = ParameterSettings::parseAssignment (state, change.assignment, value); problem.isNotEmpty())
            return "--at " + juce::String (change.seconds) + " " + change.assignment + ": " + problem;
    }

    return {};
}
