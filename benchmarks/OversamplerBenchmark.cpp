// SPDX-License-Identifier: GPL-3.0-or-later
// The machines' 2x oversampling alone, up and down over a 512-sample stereo block at 48 kHz:
// JUCE's oversampler against the project's own, which gives the same samples. Reported as the
// "x_realtime" counter (higher is better).
#include "machines/TwoChannelOversampler.h"

#include <benchmark/benchmark.h>

namespace
{
    // Times 2x oversampling alone: each iteration copies a fixed block of stereo noise into a
    // buffer, samples it up, then samples it back down into that same buffer. The JUCE polyphase
    // IIR oversampler and TwoChannelOversampler both run through runOversampler, both prepared for
    // 512-sample blocks, so the two cases differ only in the oversampler passed in.
    constexpr int oversamplerBlock = 512;

    juce::AudioBuffer<float> makeOversamplerInput()
    {
        juce::AudioBuffer<float> buffer (2, oversamplerBlock);
        juce::Random random (19);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < oversamplerBlock; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);

        return buffer;
    }

    template <typename Oversampler>
    void runOversampler (benchmark::State& state, Oversampler& oversampler)
    {
        const auto source = makeOversamplerInput();
        juce::AudioBuffer<float> buffer (2, oversamplerBlock);

        for (auto _ : state)
        {
            // Restores the input on every iteration; otherwise each pass would start from the
            // previous pass's down-sampled output.
            buffer.makeCopyOf (source, true);
            juce::dsp::AudioBlock<float> block (buffer);
            auto upsampled = oversampler.processSamplesUp (block);
            benchmark::DoNotOptimize (upsampled.getChannelPointer (0));
            // The down-sampled result is written back through block into buffer, which is why
            // buffer's pointer is what gets kept alive next.
            oversampler.processSamplesDown (block);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        // Audio seconds per CPU second: for example, 1000 iterations are 1000 x 512 / 48000 =
        // 10.67 s of audio, and taking 0.1 s gives 106.7.
        state.counters["x_realtime"] = benchmark::Counter (static_cast<double> (state.iterations()) * oversamplerBlock / 48000.0,
            benchmark::Counter::kIsRate);
    }

    void BM_OversamplerJuce (benchmark::State& state)
    {
        juce::dsp::Oversampling<float> oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        // Rounds the reported latency to a whole number of samples.
        oversampler.setUsingIntegerLatency (true);
        // Prepares for at most 512 samples per block, matching every block the loop feeds in.
        oversampler.initProcessing (oversamplerBlock);
        runOversampler (state, oversampler);
    }

    void BM_OversamplerOwn (benchmark::State& state)
    {
        TwoChannelOversampler oversampler (1);
        oversampler.initProcessing (oversamplerBlock);
        runOversampler (state, oversampler);
    }
} // namespace

BENCHMARK (BM_OversamplerJuce);
BENCHMARK (BM_OversamplerOwn);
