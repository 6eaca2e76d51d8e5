// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the factory preset files from their table at build time:
//
//   vantrel3-preset-builder TABLE.txt OUTPUT_FOLDER
//
// writes OUTPUT_FOLDER/preset0.rcp, preset1.rcp ... in the table's order. Each file is the state
// of a freshly built processor with the block's settings applied, named after the block, so a
// factory preset is exactly what saving those settings in the plug-in would give. A bad line
// stops the build with its line number.
#include "presets/ParameterSettings.h"
#include "processor/PluginProcessor.h"

#include <iostream>

namespace
{
    struct PresetBlock
    {
        juce::String name;
        juce::StringArray lines;
        juce::Array<int> lineNumbers;
    };

    bool readTable (const juce::File& table, juce::Array<PresetBlock>& blocks)
    {
        juce::StringArray lines;
        table.readLines (lines);

        for (int i = 0; i < lines.size(); ++i)
        {
            const auto line = lines[i].trim();

            if (line.isEmpty() || line.startsWithChar ('#'))
                continue;

            if (line.startsWithChar ('[') && line.endsWithChar (']'))
            {
                blocks.add ({ line.substring (1, line.length() - 1).trim(), {}, {} });
                continue;
            }

            if (blocks.isEmpty())
            {
                std::cerr << table.getFullPathName() << ":" << i + 1 << ": a setting before the first [name]\n";
                return false;
            }

            blocks.getReference (blocks.size() - 1).lines.add (line);
            blocks.getReference (blocks.size() - 1).lineNumbers.add (i + 1);
        }

        return true;
    }

    bool writePreset (const PresetBlock& block, const juce::File& table, const juce::File& file)
    {
        RuvidedorAudioProcessor processor;

        // The sample ratio is written in Hz at 48 kHz.
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        auto& state = *processor.parameters;

        for (int i = 0; i < block.lines.size(); ++i)
        {
            const auto& line = block.lines[i];
            const auto key = line.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto value = line.fromFirstOccurrenceOf ("=", false, false).trim();
            juce::Array<ParameterSettings::Value> values;
            juce::String problem;

            if (! line.containsChar ('='))
            {
                problem = "expected parameterId = value";
            }
            else if (key == "machine")
            {
                problem = ParameterSettings::parseMachine (state, value, values);
            }
            else
            {
                ParameterSettings::Value one;
                problem = ParameterSettings::parse (state, key, value, one);
                values.add (one);
            }

            if (problem.isNotEmpty())
            {
                std::cerr << table.getFullPathName() << ":" << block.lineNumbers[i] << ": " << problem << "\n";
                return false;
            }

            for (const auto& v : values)
                ParameterSettings::apply (v);
        }

        state.state.setProperty (processor.presetManager->currentPresetId, block.name, nullptr);
        state.state.setProperty (processor.presetManager->presetModifiedId, false, nullptr);

        juce::MemoryBlock bytes;
        processor.getStateInformation (bytes);

        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return false;
        }

        return true;
    }
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc != 3)
    {
        std::cerr << "usage: vantrel3-preset-builder TABLE.txt OUTPUT_FOLDER\n";
        return 2;
    }

    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto table = here.getChildFile (argv[1]);
    const auto folder = here.getChildFile (argv[2]);
    juce::Array<PresetBlock> blocks;

    if (! readTable (table, blocks) || ! folder.createDirectory())
        return 1;

    for (int i = 0; i < blocks.size(); ++i)
        if (! writePreset (blocks.getReference (i), table, folder.getChildFile ("preset" + juce::String (i) + ".rcp")))
            return 1;

    return 0;
}
