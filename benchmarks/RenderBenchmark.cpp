// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line renderer's speed over a whole file: reading, the processor (with its start-up:
// building it and waiting for the machine responses), dither and writing. "realtime_factor" is
// seconds of audio rendered per second of wall time.
#include "BatchRunner.h"
#include "DemoSignal.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace
{
    /** A 60 s stereo 24-bit WAV of the demo signal (and a copy), made once, deleted at exit. */
    struct SixtySecondFiles
    {
        SixtySecondFiles()
        {
            first.getParentDirectory().createDirectory();
            const auto signal = DemoSignal::make (48000.0, 60.0);

            for (const auto& file : { first, second })
            {
                auto stream = std::make_unique<juce::FileOutputStream> (file);
                juce::WavAudioFormat wav;
                std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 24, {}, 0));
                stream.release();
                writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
            }
        }

        ~SixtySecondFiles() { folder.deleteRecursively(); }

        const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vantrel3-render-bench", "", false) };
        const juce::File first { folder.getChildFile ("in/first.wav") };
        const juce::File second { folder.getChildFile ("in/second.wav") };
    };

    SixtySecondFiles& files()
    {
        static SixtySecondFiles instance;
        return instance;
    }

    void renderBatch (benchmark::State& state, const juce::Array<juce::File>& inputs, int jobs)
    {
        RenderOptions options;
        options.inputs = inputs;
        options.output = files().folder.getChildFile (inputs.size() == 1 ? "out.wav" : "out");
        options.force = true;
        options.quiet = true;
        options.jobs = jobs;

        std::vector<RenderJob> plan;

        if (RenderPlan::makeJobs (options, plan).isNotEmpty())
        {
            state.SkipWithError ("cannot plan the render");
            return;
        }

        double audioSeconds = 0.0;

        for (auto _ : state)
        {
            std::ostringstream out, err;
            const auto summary = BatchRunner::run (options, plan, out, err, false);

            if (summary.written != static_cast<int> (plan.size()))
                state.SkipWithError (err.str().c_str());

            audioSeconds += summary.audioSeconds;
        }

        state.counters["realtime_factor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    }

    void BM_RenderSixtySecondsStereo (benchmark::State& state)
    {
        renderBatch (state, { files().first }, 1);
    }

    void BM_RenderTwoFilesTwoJobs (benchmark::State& state)
    {
        renderBatch (state, { files().first, files().second }, 2);
    }
} // namespace

BENCHMARK (BM_RenderSixtySecondsStereo)->Unit (benchmark::kSecond)->UseRealTime()->Iterations (2);
BENCHMARK (BM_RenderTwoFilesTwoJobs)->Unit (benchmark::kSecond)->UseRealTime()->Iterations (2);
