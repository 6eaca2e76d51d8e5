// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenderJob.h"

#include "AudioFileIO.h"
#include "DemoSignal.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
    /** The format a file's extension names ("" when none). */
    juce::String formatOfName (const juce::File& file)
    {
        const auto extension = file.getFileExtension().toLowerCase();

        if (extension == ".ogg")
            return "ogg";

        return AudioFileIO::isAudioFileName (file) ? AudioFileIO::chooseFormat ({}, file, file) : juce::String();
    }

    juce::File withFormatExtension (const juce::File& file, const juce::String& format)
    {
        return formatOfName (file) == format ? file : file.withFileExtension (AudioFileIO::extensionOf (format));
    }

    /** Dither noise is seeded the same for every file, so an output depends only on its input. */
    constexpr juce::int64 ditherSeed = 0x56a3e7;
} // namespace

juce::String RenderPlan::displayPath (const juce::File& file)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    return file.isAChildOf (here) ? file.getRelativePathFrom (here) : file.getFullPathName();
}

juce::String RenderPlan::makeJobs (const RenderOptions& options, std::vector<RenderJob>& jobs)
{
    jobs.clear();

    // A named output file keeps its name, so its extension must not promise another format.
    auto checkName = [] (const juce::File& output, const juce::String& format) -> juce::String
    {
        const auto named = formatOfName (output);

        if (named.isEmpty() || named == format)
            return {};

        return "-o " + RenderPlan::displayPath (output) + " does not name a " + format.toUpperCase()
               + " file (Ogg Vorbis is read, not written; --format chooses wav, flac or aiff)";
    };

    if (options.inputs.isEmpty())
    {
        auto output = options.output.isDirectory() || options.outputNamesFolder ? options.output.getChildFile ("demo.wav") : options.output;
        const auto format = AudioFileIO::chooseFormat (options.format, output, {});

        if (const auto problem = checkName (output, format); problem.isNotEmpty())
            return problem;

        jobs.push_back ({ {}, output, format, {}, output.exists() && ! options.force });
        return {};
    }

    const auto& first = options.inputs.getReference (0);
    const auto outputIsFolder = options.output.isDirectory() || options.outputNamesFolder || options.inputs.size() > 1 || first.isDirectory();

    if (! outputIsFolder)
    {
        const auto format = AudioFileIO::chooseFormat (options.format, options.output, first);

        if (const auto problem = checkName (options.output, format); problem.isNotEmpty())
            return problem;

        jobs.push_back ({ first, options.output, format, {}, false });
    }
    else
    {
        if (options.output.existsAsFile())
            return "-o " + RenderPlan::displayPath (options.output) + " is a file; several inputs or a folder need an output folder";

        for (const auto& input : options.inputs)
        {
            if (! input.isDirectory())
            {
                const auto format = AudioFileIO::chooseFormat (options.format, {}, input);
                jobs.push_back ({ input, withFormatExtension (options.output.getChildFile (input.getFileName()), format), format, {}, false });
                continue;
            }

            auto files = input.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*");
            files.removeIf ([] (const juce::File& file)
                { return ! AudioFileIO::isAudioFileName (file); });
            std::sort (files.begin(), files.end(), [&input] (const juce::File& a, const juce::File& b)
                { return a.getRelativePathFrom (input) < b.getRelativePathFrom (input); });

            for (const auto& file : files)
            {
                const auto format = AudioFileIO::chooseFormat (options.format, {}, file);
                const auto output = options.output.getChildFile (file.getRelativePathFrom (input));
                jobs.push_back ({ file, withFormatExtension (output, format), format, {}, false });
            }
        }
    }

    // Inputs are never replaced, and two inputs never share an output.
    std::map<juce::String, juce::String> inputPaths, outputOwners;

    for (const auto& job : jobs)
        inputPaths[job.input.getFullPathName()] = RenderPlan::displayPath (job.input);

    for (auto& job : jobs)
    {
        const auto outputPath = job.output.getFullPathName();

        if (inputPaths.count (outputPath) != 0)
            job.problem = "its output " + RenderPlan::displayPath (job.output) + " would replace an input";
        else if (const auto owner = outputOwners.find (outputPath); owner != outputOwners.end())
            job.problem = "its output " + RenderPlan::displayPath (job.output) + " is already written from " + owner->second;
        else if (job.output.isDirectory())
            job.problem = "its output " + RenderPlan::displayPath (job.output) + " is a folder";
        else
            job.outputExists = job.output.exists() && ! options.force;

        outputOwners.emplace (outputPath, RenderPlan::displayPath (job.input));
    }

    return {};
}

juce::String RenderPlan::checkAtInputRates (const RenderOptions& options, std::vector<RenderJob>& jobs, RuvidedorAudioProcessor& probe)
{
    // The rates to check, each with the jobs at it; a job whose input cannot be read fails later
    // with the reader's own reason, so it has no say here.
    std::map<double, std::vector<RenderJob*>> jobsAtRate;

    for (auto& job : jobs)
    {
        if (job.problem.isNotEmpty())
            continue;

        if (job.input == juce::File())
            job.sampleRate = options.demoRate;
        else if (std::unique_ptr<juce::AudioFormatReader> reader; AudioFileIO::openReader (job.input, reader).isEmpty())
            job.sampleRate = reader->sampleRate;

        if (job.sampleRate > 0.0)
            jobsAtRate[job.sampleRate].push_back (&job);
    }

    // With no job at all the values are still checked, at the demo signal's rate; when no input
    // could be read, each job fails with its reader's reason instead.
    if (jobsAtRate.empty() && ! jobs.empty())
        return {};

    if (jobsAtRate.empty())
        jobsAtRate[options.demoRate];

    // For each argument: its problem at each rate (empty where it fits).
    std::vector<std::pair<juce::String, std::map<double, juce::String>>> problems;

    for (const auto& [rate, jobsThere] : jobsAtRate)
    {
        probe.setRateAndBufferSizeDetails (rate, options.blockSize);
        const auto checked = RenderCommandLine::checkValues (options, probe);
        problems.resize (checked.size());

        for (size_t i = 0; i < checked.size(); ++i)
        {
            problems[i].first = checked[i].first;
            problems[i].second[rate] = checked[i].second;
        }
    }

    auto inputsAt = [&jobsAtRate] (double rate)
    {
        juce::StringArray names;

        for (const auto* job : jobsAtRate[rate])
            names.add (job->input == juce::File() ? juce::String ("the demo signal") : displayPath (job->input));

        constexpr int shown = 3;

        if (names.size() > shown + 1)
        {
            const auto more = names.size() - shown;
            names.removeRange (shown, more);
            names.add ("and " + juce::String (more) + " more");
        }

        return names.joinIntoString (", ");
    };

    for (const auto& [argument, atRate] : problems)
    {
        const auto fitsSomewhere = std::any_of (atRate.begin(), atRate.end(), [] (const auto& entry)
            { return entry.second.isEmpty(); });

        if (fitsSomewhere)
        {
            for (const auto& [rate, problem] : atRate)
                if (problem.isNotEmpty())
                    for (auto* job : jobsAtRate[rate])
                        if (! job->outputExists)
                            job->problem = "at its rate of " + juce::String (rate) + " Hz, " + argument + ": " + problem;

            continue;
        }

        // The same reason everywhere (an unknown parameter, a word where a number belongs) is
        // said once; reasons that differ with the rate are said for each rate with its inputs.
        const auto& first = atRate.begin()->second;

        if (std::all_of (atRate.begin(), atRate.end(), [&first] (const auto& entry)
                { return entry.second == first; }))
        {
            const auto single = atRate.size() == 1 && jobsAtRate.begin()->second.size() > 0;
            return argument + ": " + first + (single ? " (at " + juce::String (atRate.begin()->first) + " Hz: " + inputsAt (atRate.begin()->first) + ")" : juce::String());
        }

        juce::StringArray perRate;

        for (const auto& [rate, problem] : atRate)
            perRate.add (juce::String (rate) + " Hz (" + inputsAt (rate) + "): " + problem);

        return argument + " fits none of the inputs: " + perRate.joinIntoString ("; ");
    }

    return {};
}

//==============================================================================
PreparedRender::PreparedRender (const RenderJob& jobToRender, const RenderOptions& optionsToUse)
    : job (jobToRender)
    , options (optionsToUse)
{
    if (job.input != juce::File())
    {
        problem = AudioFileIO::openReader (job.input, reader);

        if (problem.isNotEmpty())
            return;

        if (reader->numChannels > 2)
        {
            problem = "has " + juce::String (reader->numChannels) + " channels; only mono and stereo files are rendered";
            return;
        }

        sampleRate = reader->sampleRate;
        numChannels = static_cast<int> (reader->numChannels);
        inputLength = reader->lengthInSamples;
        bits = AudioFileIO::chooseBits (options.bits, job.format, static_cast<int> (reader->bitsPerSample), reader->usesFloatingPointData);
    }
    else
    {
        sampleRate = options.demoRate;
        demoSignal = DemoSignal::make (sampleRate, options.demoSeconds);
        inputLength = demoSignal.getNumSamples();
        bits = AudioFileIO::chooseBits (options.bits, job.format, 24, false);
    }

    if (bits == 0)
    {
        problem = job.format.toUpperCase() + " cannot hold 32-bit float samples";
        return;
    }

    // The renderer only reads the preset folder: nothing is written into the user's folders.
    processor = std::make_unique<RuvidedorAudioProcessor> (ProcessorPresetManager::FolderUse::readOnly);
    const auto layout = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    processor->setBusesLayout ({ { layout }, { layout } });
    processor->setNonRealtime (true);
    processor->setMachineOversamplingFactor (options.oversampling);

    // The sample ratio's text is in Hz at the file's own rate.
    processor->setRateAndBufferSizeDetails (sampleRate, options.blockSize);

    // A preset sets the sound only; the oversampling stays the one asked for.
    if (! options.presetBytes.isEmpty())
        processor->setSoundState (options.presetBytes.getData(), static_cast<int> (options.presetBytes.getSize()));

    auto& state = *processor->parameters;

    for (const auto& setting : options.settings)
    {
        juce::Array<ParameterSettings::Value> values;
        ParameterSettings::Value value;
        problem = setting.isMachine ? ParameterSettings::parseMachine (state, setting.text, values)
                                    : ParameterSettings::parseAssignment (state, setting.text, value);

        if (problem.isNotEmpty())
            return;

        if (! setting.isMachine)
            values.add (value);

        for (const auto& v : values)
            ParameterSettings::apply (v);
    }

    for (const auto& change : options.changes)
    {
        Change timed;
        timed.sample = static_cast<juce::int64> (std::llround (change.seconds * sampleRate));
        problem = ParameterSettings::parseAssignment (state, change.assignment, timed.value);

        if (problem.isNotEmpty())
            return;

        changes.push_back (timed);
    }

    std::stable_sort (changes.begin(), changes.end(), [] (const Change& a, const Change& b)
        { return a.sample < b.sample; });

    if (! job.output.getParentDirectory().createDirectory())
        problem = "cannot create the folder " + RenderPlan::displayPath (job.output.getParentDirectory());
}

PreparedRender::~PreparedRender() = default;

bool PreparedRender::machineResponsesLoaded() const
{
    // The machines load their responses inside prepare; a machine without its own response
    // would make the output differ from every other render of the same settings.
    return processor->areMachineResponsesLoaded();
}

void PreparedRender::settleOnSilence (juce::AudioBuffer<float>& buffer)
{
    // A processor's gain stages start from silence and ramp up, which a host's first block hears
    // as a fade-in. A file should come out as a processor already running with its settings
    // would give it, so the processor first runs on silence, and that output is dropped: for
    // longer than every ramp, fade and response of the processor, and, while the sample-and-hold
    // is in use, for one whole cycle of it (one second and one sample), so that its hold grid
    // still starts with the file. The file's own blocks start afterwards: latency compensation
    // and block boundaries stay as they were.
    const auto holds = processor->getReducedSampleRate() != sampleRate;
    const auto settleLength = holds ? static_cast<juce::int64> (sampleRate) + 1 : static_cast<juce::int64> (std::ceil (settleSeconds * sampleRate));
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < settleLength; position += options.blockSize)
    {
        const auto length = static_cast<int> (std::min (static_cast<juce::int64> (options.blockSize), settleLength - position));
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, length);
        block.clear();
        processor->processBlock (block, midi);
    }
}

void PreparedRender::fillInput (juce::AudioBuffer<float>& buffer, juce::int64 start, int numSamples)
{
    buffer.clear();
    const auto available = static_cast<int> (std::clamp (inputLength - start, juce::int64 { 0 }, static_cast<juce::int64> (numSamples)));

    if (available <= 0)
        return;

    if (reader != nullptr)
    {
        reader->read (&buffer, 0, available, start, true, true);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < available; ++i)
                nonFiniteInputSamples += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;

        return;
    }

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.copyFrom (ch, 0, demoSignal, ch, static_cast<int> (start), available);
}

JobResult PreparedRender::run()
{
    JobResult result;
    jassert (problem.isEmpty());

    processor->prepareToPlay (sampleRate, options.blockSize);

    if (! machineResponsesLoaded())
    {
        result.message = "the machine impulse responses did not load";
        return result;
    }

    const auto latency = options.compensateLatency ? static_cast<juce::int64> (processor->getLatencySamples()) : 0;
    const auto tail = static_cast<juce::int64> (std::ceil (options.tailSeconds * sampleRate));
    const auto outputLength = inputLength + tail;
    const auto processedLength = outputLength + latency;

    // Written beside the output and renamed once complete, so no partial file ever carries the
    // output's name; a leftover temporary file (not an audio extension) is never taken as input.
    const auto folder = job.output.getParentDirectory();
    const juce::TemporaryFile temporary (job.output, folder.getNonexistentChildFile ("." + job.output.getFileName() + ".rendering", ".tmp", false));

    juce::String writeProblem;
    auto writer = AudioFileIO::createWriter (temporary.getFile(), job.format, sampleRate, numChannels, bits, writeProblem);

    if (writer == nullptr)
    {
        result.message = writeProblem;
        return result;
    }

    AudioFileIO::OutputConditioner conditioner (bits, ditherSeed);
    juce::AudioBuffer<float> buffer (numChannels, options.blockSize);
    juce::MidiBuffer midi;

    settleOnSilence (buffer);

    // A change at output sample n is made at processed sample n + latency, where the stages after
    // the machine section are at that output sample.
    size_t nextChange = 0;
    auto changeAt = [this, latency] (size_t index)
    { return changes[index].sample + latency; };

    for (juce::int64 position = 0; position < processedLength; position += options.blockSize)
    {
        const auto length = static_cast<int> (std::min (static_cast<juce::int64> (options.blockSize), processedLength - position));
        fillInput (buffer, position, length);

        // The block is split at each change, so that it takes effect at its own sample.
        for (int done = 0; done < length;)
        {
            while (nextChange < changes.size() && changeAt (nextChange) <= position + done)
                ParameterSettings::apply (changes[nextChange++].value);

            auto end = length;

            if (nextChange < changes.size() && changeAt (nextChange) < position + length)
                end = static_cast<int> (changeAt (nextChange) - position);

            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, done, end - done);
            processor->processBlock (piece, midi);
            done = end;
        }

        // Output sample n is processed sample n + latency.
        const auto skip = static_cast<int> (std::clamp (latency - position, juce::int64 { 0 }, static_cast<juce::int64> (length)));
        const auto keep = static_cast<int> (std::clamp (outputLength - (position + skip - latency), juce::int64 { 0 }, static_cast<juce::int64> (length - skip)));

        if (keep <= 0)
            continue;

        juce::AudioBuffer<float> kept (buffer.getArrayOfWritePointers(), numChannels, skip, keep);
        conditioner.process (kept, keep);

        if (! writer->writeFromAudioSampleBuffer (kept, 0, keep))
        {
            result.message = "cannot write " + RenderPlan::displayPath (temporary.getFile());
            return result;
        }
    }

    processor->releaseResources();
    writer.reset();

    if (temporary.getFile().getSize() <= 0 || ! temporary.overwriteTargetFileWithTemporary())
    {
        result.message = "cannot write " + RenderPlan::displayPath (job.output);
        return result;
    }

    result.status = JobResult::Status::written;
    result.audioSeconds = static_cast<double> (outputLength) / sampleRate;
    result.clippedSamples = conditioner.getClippedSamples();
    result.nonFiniteInputSamples = nonFiniteInputSamples;
    result.message = "wrote " + RenderPlan::displayPath (job.output);

    if (nonFiniteInputSamples > 0)
        result.message << " (" << RenderPlan::displayPath (job.input) << " held " << juce::String (nonFiniteInputSamples)
                       << " non-finite samples, rendered as silence)";
    return result;
}
