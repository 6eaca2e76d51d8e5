// SPDX-License-Identifier: GPL-3.0-or-later
// Real-time factor of the processor's signal chain: audio seconds processed per CPU second,
// reported as the "x_realtime" counter (higher is better).
#include "processor/InputGuard.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    // Every benchmark prepares at this rate and block size, and the x_realtime counters turn
    // iterations into audio seconds with the same two values.
    constexpr double benchmarkRate = 48000.0;
    constexpr int benchmarkBlock = 512;

    // Takes the value in the parameter's own units (for example 70 for "mixGainKnob"), maps it
    // into the 0 to 1 range with convertTo0to1, then sets it as a host change would.
    void setParameter (RuvidedorAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.parameters->getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void fillNoise (juce::AudioBuffer<float>& buffer)
    {
        // A fixed seed gives every run the same noise, between -0.25 and 0.25, so results stay
        // comparable.
        juce::Random random (42);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
    }

    void runChain (benchmark::State& state, RuvidedorAudioProcessor& processor)
    {
        // The rate and block details are set before prepareToPlay, so the processor is prepared
        // with the same values that the benchmark loop feeds it.
        processor.setRateAndBufferSizeDetails (benchmarkRate, benchmarkBlock);
        processor.prepareToPlay (benchmarkRate, benchmarkBlock);

        juce::AudioBuffer<float> source (2, benchmarkBlock), buffer (2, benchmarkBlock);
        fillNoise (source);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            // Each iteration restores the original noise, so the chain never processes its own
            // previous output.
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        // Audio time is iterations times 512 over 48000. For example, 9375 iterations make 100
        // seconds of audio. kIsRate divides that by the measured time, so 100 seconds processed in
        // 1 second reads as 100.
        state.counters["x_realtime"] = benchmark::Counter (
            static_cast<double> (state.iterations()) * benchmarkBlock / benchmarkRate,
            benchmark::Counter::kIsRate);
    }

    /** Machine section off, every other control at its default. */
    void BM_ChainMachineOff (benchmark::State& state)
    {
        RuvidedorAudioProcessor processor;
        setParameter (processor, "MpowerPower", 0.0f);
        runChain (state, processor);
    }

    /** Machine section off, lo-fi, both filters and width all working. */
    void BM_ChainMachineOffEverythingOn (benchmark::State& state)
    {
        RuvidedorAudioProcessor processor;
        setParameter (processor, "MpowerPower", 0.0f);
        setParameter (processor, "sampleRatioKnob", 0.3f);
        setParameter (processor, "bitrateKnob", 10.0f);
        setParameter (processor, "driveKnob", 1.2f);
        setParameter (processor, "lpfPower", 1.0f);
        setParameter (processor, "hpfPower", 1.0f);
        setParameter (processor, "widthKnob", 0.5f);
        setParameter (processor, "mixGainKnob", 70.0f);
        runChain (state, processor);
    }

    /** The check every block gets for samples that are not audio, on a clean stereo block: its
        cost against a whole block of the chain above. */
    void BM_InputGuardCleanBlock (benchmark::State& state)
    {
        juce::AudioBuffer<float> buffer (2, benchmarkBlock);
        fillNoise (buffer);

        for (auto _ : state)
        {
            // Clean noise never has a non-audio sample, so this times only the counting pass; the
            // silencing branch is never entered.
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                if (InputGuard::countNonAudio (buffer.getReadPointer (ch), benchmarkBlock) != 0)
                    InputGuard::silenceNonAudio (buffer.getWritePointer (ch), benchmarkBlock);

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        state.counters["x_realtime"] = benchmark::Counter (
            static_cast<double> (state.iterations()) * benchmarkBlock / benchmarkRate,
            benchmark::Counter::kIsRate);
    }
} // namespace

BENCHMARK (BM_ChainMachineOff);
BENCHMARK (BM_ChainMachineOffEverythingOn);
BENCHMARK (BM_InputGuardCleanBlock);

int main (int argc, char** argv)
{
    // JUCE stays initialised for the whole run, because each benchmark builds a processor.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    // An argument that Google Benchmark does not recognise ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
