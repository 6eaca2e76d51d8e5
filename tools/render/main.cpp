// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel3-render: renders audio files, folders of them, or a generated demo signal through the
// Vantrel3 processor. `vantrel3-render --help` lists the options.
#include "BatchRunner.h"
#include "RenderOptions.h"

#include "presets/ParameterSettings.h"
#include "processor/PluginProcessor.h"

#include <iostream>
#include <unistd.h>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    RenderOptions options;

    if (const auto problem = RenderCommandLine::parse (juce::StringArray (argv + 1, argc - 1), options); problem.isNotEmpty())
    {
        std::cerr << "vantrel3-render: " << problem << "\n(vantrel3-render --help shows the options)\n";
        return 2;
    }

    if (options.action == RenderOptions::Action::showHelp)
    {
        std::cout << RenderCommandLine::usage();
        return 0;
    }

    // The plug-in's own version, the one its VST3 and LV2 metadata carry.
    if (options.action == RenderOptions::Action::showVersion)
    {
        std::cout << "vantrel3-render " << JucePlugin_VersionString << "\n";
        return 0;
    }

    // Only reads the preset folder: the renderer writes nothing into the user's folders.
    RuvidedorAudioProcessor probe (ProcessorPresetManager::FolderUse::readOnly);

    if (options.action == RenderOptions::Action::listParameters)
    {
        probe.setRateAndBufferSizeDetails (options.demoRate, options.blockSize);
        std::cout << ParameterSettings::describeParameters (probe).joinIntoString ("\n") << "\n"
                  << "(the sample ratio's range in Hz is shown at " << options.demoRate << " Hz; a file uses its own rate)\n";
        return 0;
    }

    if (options.action == RenderOptions::Action::listPresets)
    {
        for (const auto& choice : RenderCommandLine::listPresets (probe))
            std::cout << choice.name << "\n";

        return 0;
    }

    std::vector<RenderJob> jobs;
    auto problem = RenderCommandLine::resolveAndCheck (options, probe);

    if (problem.isEmpty())
        problem = RenderPlan::makeJobs (options, jobs);

    if (problem.isEmpty())
        problem = RenderPlan::checkAtInputRates (options, jobs, probe);

    if (problem.isNotEmpty())
    {
        std::cerr << "vantrel3-render: " << problem << "\n";
        return 2;
    }

    const auto progress = ! options.quiet && isatty (STDERR_FILENO) != 0;
    return BatchRunner::run (options, jobs, std::cout, std::cerr, progress).exitCode();
}
