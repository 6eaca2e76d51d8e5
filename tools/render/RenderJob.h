// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RenderOptions.h"

#include "presets/ParameterSettings.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

class RuvidedorAudioProcessor;

/** One output to write: from an input file (or the demo signal) to an output file. */
struct RenderJob
{
    /** The input file; juce::File() for the generated demo signal. */
    juce::File input;

    juce::File output;

    /** Output format: "wav", "flac" or "aiff". */
    juce::String format;

    /** Set when planning already knows the job cannot be done (the reason). */
    juce::String problem;

    /** Set when the output exists and --force was not given. */
    bool outputExists = false;

    /** The input's sample rate as its header says (the demo's rate for the demo; 0 while not
        known or unreadable). Set by RenderPlan::checkAtInputRates. */
    double sampleRate = 0.0;
};

/** How one job ended. */
struct JobResult
{
    enum class Status
    {
        written,
        skipped,
        failed
    };

    Status status = Status::failed;

    /** One line for the user: what was written, or why not. */
    juce::String message;

    /** Seconds of audio rendered (input plus tail). */
    double audioSeconds = 0.0;

    /** Samples an integer output clipped. */
    juce::int64 clippedSamples = 0;

    /** Input samples that were NaN or infinite (the processor takes them as silence). */
    juce::int64 nonFiniteInputSamples = 0;
};

namespace RenderPlan
{
    /** Turns the inputs into jobs: one input file and an output that is not a folder (an existing
        one, or one named with a trailing slash) gives that output file; otherwise the output is a folder in which each input file gets its name and
        each input folder's tree (audio files only, recursively, sorted) is mirrored. Outputs that
        would replace an input, or that two inputs would share, become failed jobs; existing
        outputs are marked unless --force. Returns an empty string, or a usage problem. */
    juce::String makeJobs (const RenderOptions& options, std::vector<RenderJob>& jobs);

    /** Checks every --set and --at value at each job's own sample rate (the sample ratio's range
        in Hz follows the rate), reading the inputs' headers, before anything is rendered. A value
        that fits no job's rate is bad usage: the returned reason names the inputs, their rates
        and the ranges there. A value that fits some jobs but not others makes those others
        failed jobs with the reason. Returns an empty string or the usage problem. Message
        thread; probe is only used to read the ranges. */
    juce::String checkAtInputRates (const RenderOptions& options, std::vector<RenderJob>& jobs, RuvidedorAudioProcessor& probe);

    /** A path as shown to the user: relative to the working folder when inside it. */
    juce::String displayPath (const juce::File& file);
} // namespace RenderPlan

/**
    One file's render through its own processor. Built on the message thread, which opens the
    input, builds the processor and gives it the preset and the settings; run() then does the
    rest on any one thread: prepare, let the processor settle on silence (so the file starts as
    in a processor that was already running, without the start-up fade), process block by block
    with the oversampling delay removed and each change at its own sample, and write the output under a temporary name that takes the
    output's name only once it is complete.
*/
class PreparedRender
{
public:
    PreparedRender (const RenderJob& job, const RenderOptions& options);
    ~PreparedRender();

    /** Why the job cannot run (empty when it can). */
    const juce::String& getProblem() const noexcept { return problem; }

    /** Renders and writes the output. Call once, from one thread. */
    JobResult run();

private:
    struct Change
    {
        /** The output sample the change takes effect at. */
        juce::int64 sample = 0;
        ParameterSettings::Value value;
    };

    /** Seconds of silence the processor runs on before a file: longer than every start-up ramp
        and fade of the processor (the longest, the gains' ramp, takes 20 ms). */
    static constexpr double settleSeconds = 0.2;

    bool machineResponsesLoaded() const;
    void settleOnSilence (juce::AudioBuffer<float>& buffer);
    void fillInput (juce::AudioBuffer<float>& buffer, juce::int64 start, int numSamples);

    const RenderJob job;
    const RenderOptions& options;
    juce::String problem;

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> demoSignal;
    std::unique_ptr<RuvidedorAudioProcessor> processor;
    std::vector<Change> changes;

    double sampleRate = 48000.0;
    int numChannels = 2;
    juce::int64 inputLength = 0;
    juce::int64 nonFiniteInputSamples = 0;
    int bits = 24;

    JUCE_DECLARE_NON_COPYABLE (PreparedRender)
};
