// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenderOptions.h"

#include "presets/FactoryPresetBank.h"
#include "presets/ParameterSettings.h"
#include "processor/PluginProcessor.h"
#include "processor/StateBytes.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
    // Relative text resolves against the current working folder at the moment of parsing, so the
    // folder the program was started in decides where both inputs and outputs land.
    juce::File fileFromArgument (const juce::String& text)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (text);
    }

    // Accepts only decimal notation. The character filter rejects words such as "inf" or "nan" and
    // text with units such as "3s" before getDoubleValue could read its leading digits. The
    // isfinite check then rejects overflowing text such as "1e999".
    bool readNumber (const juce::String& text, double& result)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
            return false;

        result = trimmed.getDoubleValue();
        return std::isfinite (result);
    }

    // Takes at most nine plain digits, so the result always fits an int (999999999 is below
    // 2^31-1). Signs are refused, so a negative value fails here. "0" passes, and each caller
    // checks its own range.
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
           "  -o, --output PATH        output file or folder (a trailing / means a folder)\n"
           "  --input PATH             an input file or folder (also one named -something)\n"
           "  --format wav|flac|aiff   output format (default: the input's; Ogg Vorbis gives WAV)\n"
           "  --bits 16|24|32f         output depth (default: the input's); 16 is TPDF-dithered\n"
           "  --force                  replace existing outputs (inputs are never replaced)\n"
           "  --skip-existing          keep existing outputs without counting them as a fault\n"
           "                           (without it they are kept too, but the exit code is 1)\n"
           "  --preset FILE.rcp|NAME   start from a preset (NAME as --list-presets shows it, or\n"
           "                           its file name when unique)\n"
           "  --set ID=VALUE           set a parameter in its own units (switches: on/off)\n"
           "  --machine A..F           switch that machine on and the other five off\n"
           "  --at SECONDS ID=VALUE    change a parameter at that time, to the sample\n"
           "  --tail SECONDS           append the ring-out after each input\n"
           "  --oversampling 2|4|8|16  machine section oversampling (default 2, as the plug-in)\n"
           "  --jobs N                 files rendered at once (default: number of cores)\n"
           "  --block N                processing block size (default 512)\n"
           "  -q, --quiet              no progress bar and no line per written file\n"
           "  --demo, --seconds SECONDS  render the generated demo signal (no inputs)\n"
           "  --rate HZ                sample rate of the demo signal (default 48000)\n"
           "  --no-latency-compensation  keep the oversampling delay in the output\n"
           "  --list-params            list the parameters with their ranges and defaults\n"
           "  --list-presets           list the built-in factory presets and the user's presets\n"
           "  -h, --help               show this text\n"
           "  --version                show the program's version\n"
           "\n"
           "Standard input and output (-) are not supported: name files.\n"
           "Exit codes: 0 all written (or kept by --skip-existing), 1 some files failed or were\n"
           "skipped, 2 bad usage.\n";
}

juce::String RenderCommandLine::parse (const juce::StringArray& arguments, RenderOptions& options)
{
    // hardware_concurrency may report 0 when the core count is unknown, so jmax keeps at least one
    // job. This runs before the loop, so a --jobs anywhere on the line overrides it.
    options.jobs = juce::jmax (1, static_cast<int> (std::thread::hardware_concurrency()));

    for (int i = 0; i < arguments.size(); ++i)
    {
        // Arguments are read left to right. A repeated single-value option keeps its last value,
        // while --input, --set, --machine and --at accumulate in command-line order.
        const auto& argument = arguments[i];

        // Options without a value.
        if (argument == "--force")
            options.force = true;
        else if (argument == "--skip-existing")
            options.skipExisting = true;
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
        else if (argument == "-")
            return "-: standard input is not supported; name an input file or folder";
        else if (! argument.startsWith ("-"))
            options.inputs.add (fileFromArgument (argument));
        else
        {
            // Only options listed here consume a following argument. An option handled below but
            // missing from this list is reported as unknown.
            static const juce::StringArray takesValue { "-o", "--output", "--input", "--format", "--bits", "--preset", "--set", "--machine", "--at", "--tail", "--oversampling", "--jobs", "--block", "--demo", "--seconds", "--rate" };

            if (! takesValue.contains (argument))
                return "unknown option " + argument;

            // --at consumes two following arguments, SECONDS and then ID=VALUE.
            const auto needed = argument == "--at" ? 2 : 1;

            // For example, with {"--at", "1.5"} we have i = 0 and needed = 2, and 0 + 2 >= 2 gives
            // the error. Adding "gain=3" makes the size 3, and the check passes.
            if (i + needed >= arguments.size())
                return argument + " needs " + (needed == 2 ? "SECONDS and ID=VALUE" : "a value");

            // Pre-incrementing consumes the value, so the loop never reads it as an option or
            // input. This is how --input can name a path that begins with "-".
            const auto value = arguments[++i];
            double number = 0.0;
            int whole = 0;

            // "-" is tested before emptiness so that it gets the specific standard-output message.
            if ((argument == "-o" || argument == "--output") && value == "-")
                return argument + " -: standard output is not supported; name a file or folder";

            if (argument == "--input" && value == "-")
                return argument + " -: standard input is not supported; name a file or folder";

            if (value.isEmpty())
                return argument + " needs a value";

            if (argument == "-o" || argument == "--output")
            {
                options.output = fileFromArgument (value);
                // Only a trailing '/' marks a folder here. Without it, makeJobs decides from the
                // number of inputs and whether the output already exists as a folder.
                options.outputNamesFolder = value.endsWithChar ('/');
            }
            else if (argument == "--input")
                options.inputs.add (fileFromArgument (value));
            else if (argument == "--format")
            {
                // Lower-casing lets "WAV" or "Flac" through, and "aif" is folded into "aiff"
                // before the check.
                options.format = value.toLowerCase();

                if (options.format == "aif")
                    options.format = "aiff";

                if (! juce::StringArray { "wav", "flac", "aiff" }.contains (options.format))
                    return "--format " + value + ": use wav, flac or aiff";
            }
            else if (argument == "--bits")
            {
                // "32" is accepted as a synonym for "32f", and both store 32, which RenderOptions
                // reads as 32-bit float.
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
                // There is no upper bound on SECONDS, and the assignment is not parsed here. Its
                // value is checked later against each input's sample rate.
                if (! readNumber (value, number) || number < 0.0)
                    return "--at " + value + ": SECONDS must be a number of seconds from 0 up";

                // The second value is present, because the earlier size check reserved two
                // arguments for --at.
                options.changes.push_back ({ number, arguments[++i] });
            }
            else if (argument == "--tail")
            {
                // The tail is limited to 0..600 seconds, and 0 adds no ring-out.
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
                // A positive demoSeconds is what later marks demo mode, so this value must stay
                // above zero.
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

    // Listing, help and version need neither inputs nor output, so "--list-params" alone is valid.
    // When several such flags are given, the last one wins.
    if (options.action != RenderOptions::Action::render)
        return {};

    // Exactly one source is required: input paths or --demo, never both and never neither.
    if (options.inputs.isEmpty() && options.demoSeconds <= 0.0)
        return "no input (give files or folders, or --demo SECONDS)";

    if (! options.inputs.isEmpty() && options.demoSeconds > 0.0)
        return "--demo renders the generated signal; it takes no input files";

    // A default File() means -o was never given.
    if (options.output == juce::File())
        return "no output (-o FILE or FOLDER)";

    if (options.force && options.skipExisting)
        return "--force replaces existing outputs and --skip-existing keeps them: give one";

    // This is rejected only when the format was named explicitly. With an empty format, the output
    // takes each input's format, and this check does not apply.
    if (options.bits == 32 && (options.format == "flac" || options.format == "aiff"))
        return "--bits 32f needs WAV: " + options.format.toUpperCase() + " holds 16 or 24 bits";

    return {};
}

// User files are added first, and addBuiltIn skips a built-in whose name is already taken, so a
// user file shadows a built-in of the same name. The comparison is case-sensitive, so a user
// "default" and the built-in "Default" both stay listed.
std::vector<RenderCommandLine::PresetChoice> RenderCommandLine::listPresets (RuvidedorAudioProcessor& processor)
{
    const auto& manager = *processor.presetManager;
    std::vector<PresetChoice> choices;

    for (const auto& file : manager.findPresetFiles())
        choices.push_back ({ manager.getPresetName (file), file, {} });

    auto addBuiltIn = [&choices] (const juce::String& name, juce::MemoryBlock bytes)
    {
        if (std::none_of (choices.begin(), choices.end(), [&name] (const PresetChoice& choice)
                { return choice.name == name; }))
            choices.push_back ({ name, {}, std::move (bytes) });
    };

    // "Default" is what the plug-in writes as Default.rcp: a new processor's state.
    {
        // A separate processor with a read-only folder supplies the untouched state, so the
        // processor passed in, which may already hold settings, does not affect "Default".
        RuvidedorAudioProcessor fresh (ProcessorPresetManager::FolderUse::readOnly);
        juce::MemoryBlock bytes;
        fresh.getSoundState (bytes);
        addBuiltIn ("Default", std::move (bytes));
    }

    for (int i = 0; i < FactoryPresetBank::getNumPresets(); ++i)
    {
        const auto preset = FactoryPresetBank::getPreset (i);
        // The name is derived from a path in the factory folder, so getPresetName gives a built-in
        // the same display name a user file at that path would get. This is what lets the
        // shadowing comparison match.
        const auto file = manager.getFactoryFolder().getChildFile (juce::String::fromUTF8 (preset.name) + manager.presetExtension);
        addBuiltIn (manager.getPresetName (file), juce::MemoryBlock (preset.data, static_cast<size_t> (preset.size)));
    }

    // Sorting is case-insensitive, and stable_sort keeps insertion order among equal names. In the
    // "default"/"Default" case above, the user file therefore stays first.
    std::stable_sort (choices.begin(), choices.end(), [] (const PresetChoice& a, const PresetChoice& b)
        { return a.name.compareIgnoreCase (b.name) < 0; });
    return choices;
}

juce::String RenderCommandLine::findPreset (const juce::String& nameOrPath, RuvidedorAudioProcessor& processor, juce::MemoryBlock& bytes)
{
    const auto& manager = *processor.presetManager;

    auto read = [&nameOrPath, &bytes] (const juce::File& file) -> juce::String
    {
        if (! file.existsAsFile())
            return "--preset " + nameOrPath + ": no such file";

        // The file must both load and parse as a value tree. On failure the error names the full
        // path that was tried.
        if (! file.loadFileAsData (bytes) || ! StateBytes::isReadableValueTree (bytes.getData(), bytes.getSize()))
            return "--preset " + nameOrPath + ": " + file.getFullPathName() + " is not a preset file";

        return {};
    };

    // A name ending in the preset extension, in any case, is always treated as a path relative to
    // the working folder and is never looked up by name.
    if (nameOrPath.endsWithIgnoreCase (manager.presetExtension))
        return read (fileFromArgument (nameOrPath));

    std::vector<PresetChoice> byName, byLastPart;

    // listPresets reads the user's preset folder again on each call, so the choices reflect the
    // folder as it is now.
    for (auto& choice : listPresets (processor))
    {
        // For example, "Warm Reel" is not equal to "Factory/Warm Reel", but its part after the
        // last '/' is, so it lands in byLastPart. If "Mine/Warm Reel" also exists, both land
        // there.
        if (choice.name.equalsIgnoreCase (nameOrPath))
            byName.push_back (std::move (choice));
        else if (choice.name.fromLastOccurrenceOf ("/", false, false).equalsIgnoreCase (nameOrPath))
            byLastPart.push_back (std::move (choice));
    }

    // Full-name matches take priority, so an exact name resolves even when other presets share its
    // last part.
    const auto& matches = byName.empty() ? byLastPart : byName;

    if (matches.size() == 1)
    {
        const auto& choice = matches.front();

        // A user's file is read and validated only now. A built-in preset's bytes are copied as
        // stored.
        if (choice.file != juce::File())
            return read (choice.file);

        bytes = choice.builtInBytes;
        return {};
    }

    if (matches.empty())
        return "--preset " + nameOrPath + ": no such preset among the built-in ones or in " + manager.presetFolder.getFullPathName() + " (--list-presets lists them)";

    juce::StringArray names;

    for (const auto& choice : matches)
        names.add (choice.name);

    return "--preset " + nameOrPath + " is ambiguous: " + names.joinIntoString (", ");
}

juce::String RenderCommandLine::resolveAndCheck (RenderOptions& options, RuvidedorAudioProcessor& processor)
{
    // Resolving the preset fills options.presetBytes, which stays empty when no --preset was
    // given.
    if (options.preset.isNotEmpty())
        if (const auto problem = findPreset (options.preset, processor, options.presetBytes); problem.isNotEmpty())
            return problem;

    auto& state = *processor.parameters;

    for (const auto& setting : options.settings)
    {
        // The parsed machine values are discarded, and only the problem text is used. The --set
        // values are left for the per-rate check.
        juce::Array<ParameterSettings::Value> machine;

        if (! setting.isMachine)
            continue;

        if (const auto problem = ParameterSettings::parseMachine (state, setting.text, machine); problem.isNotEmpty())
            return "--machine " + setting.text + ": " + problem;
    }

    return {};
}

std::vector<std::pair<juce::String, juce::String>> RenderCommandLine::checkValues (const RenderOptions& options, RuvidedorAudioProcessor& processor)
{
    auto& state = *processor.parameters;
    // Each entry pairs a label with the parse problem, or with an empty string when the value fits
    // at the processor's current rate. The scratch value is overwritten on each parse.
    std::vector<std::pair<juce::String, juce::String>> checked;
    ParameterSettings::Value value;

    for (const auto& setting : options.settings)
        if (! setting.isMachine)
            checked.emplace_back ("--set " + setting.text, ParameterSettings::parseAssignment (state, setting.text, value));

    // The label formats the parsed seconds with juce::String, so it shows the number as read
    // rather than the exact text typed.
    for (const auto& change : options.changes)
        checked.emplace_back ("--at " + juce::String (change.seconds) + " " + change.assignment, ParameterSettings::parseAssignment (state, change.assignment, value));

    return checked;
}
