// Real-time factor of the machine section: the whole chain at its defaults (machine A on), a
// block that switches machines (two machines run and cross-fade), and the hysteresis model
// alone. Reported as the "x_realtime" counter: audio seconds per CPU second, 48 kHz stereo.
#include "machines/HysteresisProcessing.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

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

    void prepareWithResponses (RuvidedorAudioProcessor& processor)
    {
        processor.setRateAndBufferSizeDetails (machineRate, machineBlock);
        processor.prepareToPlay (machineRate, machineBlock);

        for (int attempt = 0; attempt < 500 && ! processor.areMachineResponsesLoaded(); ++attempt)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            processor.prepareToPlay (machineRate, machineBlock);
        }
    }

    void setButton (RuvidedorAudioProcessor& processor, const char* id, bool on)
    {
        processor.parameters->getParameter (id)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    /** Runs the processor over the same block again and again; beforeBlock may change settings. */
    template <typename BeforeBlock>
    void runChain (benchmark::State& state, BeforeBlock&& beforeBlock)
    {
        RuvidedorAudioProcessor processor;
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
