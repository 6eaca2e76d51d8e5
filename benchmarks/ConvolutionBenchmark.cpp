// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the machines' convolution and of single machines (without the rest of the chain) at
// host block sizes from 1 to 4096, every machine, 48 kHz stereo ("x_realtime": audio seconds per
// CPU second).
#include "machines/PartitionedConvolution.h"
#include "machines/TapeTypeProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double benchRate = 48000.0;
    constexpr int samplesPerIteration = 4096;

    struct MachineId
    {
        TapeType type;
        TapeSpeed speed;
    };

    // Machines A to F in button order.
    constexpr MachineId machineIds[] = {
        { TapeType::type0, TapeSpeed::speed0 },
        { TapeType::type0, TapeSpeed::speed1 },
        { TapeType::type1, TapeSpeed::speed0 },
        { TapeType::type1, TapeSpeed::speed1 },
        { TapeType::type2, TapeSpeed::speed0 },
        { TapeType::type2, TapeSpeed::speed1 },
    };

    juce::AudioBuffer<float> makeNoise (int numSamples, float amplitude)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::Random random (3);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);

        return buffer;
    }

    void reportRealtime (benchmark::State& state)
    {
        state.counters["x_realtime"] = benchmark::Counter (static_cast<double> (state.iterations()) * samplesPerIteration / benchRate,
            benchmark::Counter::kIsRate);
    }

    /** Arguments: machine (0..5 for A..F) and host block size. */
    void blockSizes (benchmark::internal::Benchmark* bench)
    {
        for (int machine = 0; machine < 6; ++machine)
            for (const auto block : { 1, 7, 16, 64, 512, 4096 })
                bench->Args ({ machine, block });
    }

    /** The convolution alone: 4096 samples of stereo noise per iteration, in host-sized calls. */
    void BM_Convolution (benchmark::State& state)
    {
        const auto& id = machineIds[state.range (0)];
        const auto block = static_cast<int> (state.range (1));
        PartitionedConvolution convolution;
        convolution.prepare (TapeTypeProcessor::loadImpulseResponse (id.type, id.speed, benchRate));
        const auto source = makeNoise (samplesPerIteration, 0.25f);
        auto buffer = source;

        for (auto _ : state)
        {
            for (int start = 0; start < samplesPerIteration; start += block)
                for (int ch = 0; ch < 2; ++ch)
                    convolution.process (ch, buffer.getWritePointer (ch, start), juce::jmin (block, samplesPerIteration - start));

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            buffer.makeCopyOf (source, true);
        }

        reportRealtime (state);
        state.counters["response"] = convolution.getResponseLength();
        state.counters["bytes"] = static_cast<double> (convolution.getAllocatedBytes());
    }

    /** A whole machine (hysteresis, shelf, convolution) as the bank runs it, in host-sized blocks. */
    void BM_MachineUnit (benchmark::State& state)
    {
        const auto& id = machineIds[state.range (0)];
        const auto block = static_cast<int> (state.range (1));
        TapeTypeProcessor machine (id.type, id.speed);
        machine.prepare (benchRate, block);
        const auto source = makeNoise (samplesPerIteration, 0.25f);
        auto buffer = source;

        for (auto _ : state)
        {
            for (int start = 0; start < samplesPerIteration; start += block)
            {
                juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), 2, start, juce::jmin (block, samplesPerIteration - start));
                machine.setOversampling (1);
                machine.setSolver (4);
                machine.process (piece);
            }

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            buffer.makeCopyOf (source, true);
        }

        reportRealtime (state);
    }
} // namespace

BENCHMARK (BM_Convolution)->Apply (blockSizes);
BENCHMARK (BM_MachineUnit)->Apply (blockSizes);
