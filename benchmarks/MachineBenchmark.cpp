// SPDX-License-Identifier: GPL-3.0-or-later
// Real-time factor of the machine section: the whole chain at its defaults (machine A on), every
// machine at host block sizes from 1 to 4096, a block that switches machines (two machines run
// and cross-fade), loud noise against quiet pink noise, and the hysteresis model alone. Reported
// as the "x_realtime" counter: audio seconds per CPU second, 48 kHz stereo. The memory one
// instance adds is the "MB_per_instance" counter.
#include "machines/HysteresisProcessing.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr double machineRate = 48000.0;
    constexpr int machineBlock = 512;

    void reportRealtime (benchmark::State& state, double samplesPerIteration)
    {
        state.counters["x_realtime"] = benchmark::Counter (static_cast<double> (state.iterations()) * samplesPerIteration / machineRate,
            benchmark::Counter::kIsRate);
    }

    juce::AudioBuffer<float> makeMusicLikeNoise()
    {
        juce::AudioBuffer<float> buffer (2, machineBlock);
        juce::Random random (11);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < machineBlock; ++i)
                buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);

        return buffer;
    }

    /** Pink noise (Kellet's three-pole filter on white noise), peaks at peakLevel. */
    juce::AudioBuffer<float> makePinkNoise (int numSamples, float peakLevel, int seed)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::Random random (seed);

        for (int ch = 0; ch < 2; ++ch)
        {
            float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto white = random.nextFloat() * 2.0f - 1.0f;
                b0 = 0.99765f * b0 + white * 0.0990460f;
                b1 = 0.96300f * b1 + white * 0.2965164f;
                b2 = 0.57000f * b2 + white * 1.0526913f;
                buffer.setSample (ch, i, b0 + b1 + b2 + white * 0.1848f);
            }
        }

        buffer.applyGain (peakLevel / buffer.getMagnitude (0, numSamples));
        return buffer;
    }

    void prepareWithResponses (RuvidedorAudioProcessor& processor, int blockSize = machineBlock)
    {
        processor.setRateAndBufferSizeDetails (machineRate, blockSize);
        processor.prepareToPlay (machineRate, blockSize);

        for (int attempt = 0; attempt < 500 && ! processor.areMachineResponsesLoaded(); ++attempt)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            processor.prepareToPlay (machineRate, blockSize);
        }
    }

    void setButton (RuvidedorAudioProcessor& processor, const char* id, bool on)
    {
        processor.parameters->getParameter (id)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    /** Runs the processor over the same block again and again; setUp may change settings before
        the prepare, beforeBlock before every block. */
    template <typename BeforeBlock>
    void runChain (benchmark::State& state, BeforeBlock&& beforeBlock, const std::function<void (RuvidedorAudioProcessor&)>& setUp = {})
    {
        RuvidedorAudioProcessor processor;

        if (setUp)
            setUp (processor);

        prepareWithResponses (processor);
        const auto source = makeMusicLikeNoise();
        juce::AudioBuffer<float> buffer (2, machineBlock);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            beforeBlock (processor);
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        reportRealtime (state, machineBlock);
    }

    /** The full chain at its defaults: machine A on, everything else at rest. */
    void BM_ChainMachineA (benchmark::State& state)
    {
        runChain (state, [] (RuvidedorAudioProcessor&) {});
    }

    /** Every block switches between machines A and B, so every block cross-fades two machines. */
    void BM_ChainSwitchEveryBlock (benchmark::State& state)
    {
        auto useB = false;
        runChain (state, [&] (RuvidedorAudioProcessor& processor)
            {
                useB = ! useB;
                setButton (processor, "typeAbutton", ! useB);
                setButton (processor, "typeBbutton", useB); });
    }

    /** The full chain rendering offline at factor range(0), as the host's export runs it. */
    void BM_ChainMachineAOffline (benchmark::State& state)
    {
        const auto factor = static_cast<int> (state.range (0));
        runChain (
            state, [] (RuvidedorAudioProcessor&) {}, [factor] (RuvidedorAudioProcessor& processor)
            {
                processor.setQuality ({ 2, factor });
                processor.setNonRealtime (true); });
    }

    const char* const machineButtons[] = { "typeAbutton", "typeBbutton", "typeCbutton", "typeDbutton", "typeEbutton", "typeFbutton" };

    /** Machine range(0) (0..5 for A..F) at host block size range(1), on -18 dBFS pink noise. */
    void BM_Machine (benchmark::State& state)
    {
        const auto machine = static_cast<int> (state.range (0));
        const auto blockSize = static_cast<int> (state.range (1));

        RuvidedorAudioProcessor processor;

        for (int i = 0; i < 6; ++i)
            setButton (processor, machineButtons[i], i == machine);

        prepareWithResponses (processor, blockSize);

        // Long enough that the same samples do not repeat for every block size.
        const auto source = makePinkNoise (juce::jmax (8192, blockSize), juce::Decibels::decibelsToGain (-18.0f), 3);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int start = 0;

        for (auto _ : state)
        {
            if (start + blockSize > source.getNumSamples())
                start = 0;

            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, source, ch, start, blockSize);

            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            start += blockSize;
        }

        reportRealtime (state, blockSize);
        state.SetLabel (std::string ("machine ") + static_cast<char> ('A' + machine));
    }

    /** The default chain on quiet pink noise (-18 dBFS peaks) and on noise 24 dB over full
        scale: the model's cost must not depend on the level. */
    void BM_ChainMachineALevel (benchmark::State& state)
    {
        const auto loud = state.range (0) != 0;
        const auto source = makePinkNoise (8 * machineBlock, juce::Decibels::decibelsToGain (loud ? 24.0f : -18.0f), 5);
        RuvidedorAudioProcessor processor;
        prepareWithResponses (processor);
        juce::AudioBuffer<float> buffer (2, machineBlock);
        juce::MidiBuffer midi;
        int start = 0;

        for (auto _ : state)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, source, ch, start, machineBlock);

            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            start = (start + machineBlock) % source.getNumSamples();
        }

        reportRealtime (state, machineBlock);
        state.SetLabel (loud ? "+24 dB noise" : "-18 dBFS pink");
    }

    /** Resident memory of the process in bytes. */
    double residentBytes()
    {
        std::ifstream statm ("/proc/self/statm");
        double pages = 0.0, resident = 0.0;
        statm >> pages >> resident;
        return resident * 4096.0;
    }

    /** What one processor adds to the resident memory once constructed, prepared (48 kHz,
        block 512, stereo) and with every machine response loaded, without its editor: the
        average over a few instances, so one-off costs shared by all instances count once. Read it
        from a run of its own (--benchmark_filter=Memory): memory the other cases freed would be
        reused by the counted instances. */
    /** Memory per instance at the quality pair range(0) (playing) and range(1) (offline) factors:
        every machine holds the buffers of both. */
    void BM_MemoryPerInstance (benchmark::State& state)
    {
        constexpr int instances = 4;
        const RuvidedorAudioProcessor::Quality quality { static_cast<int> (state.range (0)), static_cast<int> (state.range (1)) };
        double added = 0.0;

        for (auto _ : state)
        {
            state.PauseTiming();

            // A first instance, alive throughout, brings in what every instance shares (JUCE's
            // singletons, code pages, the allocator's arenas); memory freed before the count would
            // be reused by the counted instances and hide their cost.
            RuvidedorAudioProcessor warmUp;
            prepareWithResponses (warmUp);

            const auto before = residentBytes();
            std::vector<std::unique_ptr<RuvidedorAudioProcessor>> processors;

            for (int i = 0; i < instances; ++i)
            {
                processors.push_back (std::make_unique<RuvidedorAudioProcessor>());
                processors.back()->setQuality (quality);
                prepareWithResponses (*processors.back());
            }

            added = (residentBytes() - before) / instances;
            processors.clear();
            state.ResumeTiming();
        }

        state.counters["MB_per_instance"] = added / (1024.0 * 1024.0);
    }

    /** The hysteresis model alone, on quiet pink noise and on loud noise (range(0) != 0). */
    void BM_HysteresisLevel (benchmark::State& state)
    {
        const auto loud = state.range (0) != 0;
        const auto source = makePinkNoise (2 * machineBlock, juce::Decibels::decibelsToGain (loud ? 24.0f : -18.0f), 9);
        HysteresisProcessing left, right;

        for (auto* model : { &left, &right })
        {
            model->configure (0.7, 0.82, 0.65);
            model->setSampleRate (2.0 * machineRate);
            model->setSolver (4);
        }

        std::vector<float> a (2 * machineBlock), b (2 * machineBlock);

        for (auto _ : state)
        {
            for (size_t i = 0; i < a.size(); ++i)
            {
                a[i] = source.getSample (0, static_cast<int> (i)) * 0.3f;
                b[i] = source.getSample (1, static_cast<int> (i)) * 0.3f;
            }

            HysteresisProcessing::processPair (left, right, a.data(), b.data(), a.size());
            benchmark::DoNotOptimize (a.data());
            benchmark::DoNotOptimize (b.data());
        }

        reportRealtime (state, machineBlock);
        state.SetLabel (loud ? "+24 dB noise" : "-18 dBFS pink");
    }

    /** Two models configured like machine A at twice the host rate, fed one block's worth of
        up-sampled samples per iteration. */
    template <typename Run>
    void runHysteresis (benchmark::State& state, Run&& run)
    {
        HysteresisProcessing left, right;

        for (auto* model : { &left, &right })
        {
            model->configure (0.7, 0.82, 0.65);
            model->setSampleRate (2.0 * machineRate);
            model->setSolver (4);
        }

        const auto source = makeMusicLikeNoise();
        std::vector<float> a (2 * machineBlock), b (2 * machineBlock);

        for (auto _ : state)
        {
            for (size_t i = 0; i < a.size(); ++i)
            {
                a[i] = source.getSample (0, static_cast<int> (i / 2)) * 0.3f;
                b[i] = source.getSample (1, static_cast<int> (i / 2)) * 0.3f;
            }

            run (left, right, a, b);
            benchmark::DoNotOptimize (a.data());
            benchmark::DoNotOptimize (b.data());
        }

        reportRealtime (state, machineBlock);
    }

    /** Both channels in one pass, as a stereo machine runs them. */
    void BM_HysteresisStereoPair (benchmark::State& state)
    {
        runHysteresis (state, [] (auto& left, auto& right, auto& a, auto& b)
            { HysteresisProcessing::processPair (left, right, a.data(), b.data(), a.size()); });
    }

    /** One channel after the other, sample by sample (the mono path, twice). */
    void BM_HysteresisStereoOneAtATime (benchmark::State& state)
    {
        runHysteresis (state, [] (auto& left, auto& right, auto& a, auto& b)
            {
                for (auto& x : a)
                    x = static_cast<float> (left.process (static_cast<double> (x)));

                for (auto& x : b)
                    x = static_cast<float> (right.process (static_cast<double> (x))); });
    }
} // namespace

BENCHMARK (BM_ChainMachineA);
BENCHMARK (BM_ChainSwitchEveryBlock);
BENCHMARK (BM_HysteresisStereoPair);
BENCHMARK (BM_HysteresisStereoOneAtATime);
BENCHMARK (BM_Machine)->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { 1, 16, 64, 512, 4096 } })->ArgNames ({ "machine", "block" });
BENCHMARK (BM_ChainMachineALevel)->Arg (0)->Arg (1)->ArgName ("loud");
BENCHMARK (BM_HysteresisLevel)->Arg (0)->Arg (1)->ArgName ("loud");
BENCHMARK (BM_ChainMachineAOffline)->Arg (2)->Arg (4)->Arg (8)->Arg (16)->ArgName ("factor");
BENCHMARK (BM_MemoryPerInstance)->Iterations (1)->Unit (benchmark::kMillisecond)->Args ({ 2, 2 })->Args ({ 2, 4 })->Args ({ 4, 16 })->ArgNames ({ "playing", "offline" });
