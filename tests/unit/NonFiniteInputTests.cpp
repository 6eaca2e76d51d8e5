// SPDX-License-Identifier: GPL-3.0-or-later
// Input that is not audio: one NaN, infinity or absurdly large sample in one channel must not
// silence that channel, poison the other one or linger in any stage's state; the output stays
// finite and is back to what it would have been within 50 ms.
#include "helpers/ProcessorHelpers.h"
#include "processor/InputGuard.h"

#include <gtest/gtest.h>

#include <limits>

using namespace testhelpers;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int runLength = 36000;
    constexpr int faultAt = 12345; // inside a block, away from its edges
    constexpr int recoverySamples = 2400; // 50 ms

    using Settings = std::vector<std::pair<const char*, float>>;

    struct Setup
    {
        const char* name;
        Settings settings;
    };

    // The machine section on and off, each with no filter and with each filter on. The filters sit
    // where they ring for a while, so that a value they kept would show.
    const Setup setups[] = {
        { "machine on", {} },
        { "machine on, low-pass", { { "lpfPower", 1.0f }, { "lpfKnob", 800.0f }, { "lpfresKnob", 0.7f } } },
        { "machine on, high-pass", { { "hpfPower", 1.0f }, { "hpfKnob", 60.0f }, { "hpfresKnob", 0.7f } } },
        { "machine off", { { "MpowerPower", 0.0f } } },
        { "machine off, low-pass", { { "MpowerPower", 0.0f }, { "lpfPower", 1.0f }, { "lpfKnob", 800.0f }, { "lpfresKnob", 0.7f } } },
        { "machine off, high-pass", { { "MpowerPower", 0.0f }, { "hpfPower", 1.0f }, { "hpfKnob", 60.0f }, { "hpfresKnob", 0.7f } } },
    };

    struct BadValue
    {
        const char* name;
        float value;
    };

    const BadValue badValues[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN() },
        { "+Inf", std::numeric_limits<float>::infinity() },
        { "-Inf", -std::numeric_limits<float>::infinity() },
        { "1e30", 1.0e30f },
    };

    /** Different -12 dBFS tones in the two channels, so that a leak from one into the other shows. */
    juce::AudioBuffer<float> twoTones()
    {
        return makeSignal (2, runLength, [] (int ch, int i)
            { return 0.25f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * (ch == 0 ? 220.0 : 330.0) * i / rate)); });
    }

    juce::AudioBuffer<float> run (const Settings& settings, juce::AudioBuffer<float> signal)
    {
        RuvidedorAudioProcessor processor;

        for (const auto& [id, value] : settings)
            setParameter (processor, id, value);

        EXPECT_TRUE (prepareWithResponses (processor, rate, blockSize, signal.getNumChannels())) << "impulse responses did not load";
        processInBlocks (processor, signal, blockSize);
        return signal;
    }

    int countNonFinite (const juce::AudioBuffer<float>& buffer)
    {
        int count = 0;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                count += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;

        return count;
    }

    /** The largest difference in one channel from a sample position on. */
    float channelDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel, int from)
    {
        float result = 0.0f;

        for (int i = from; i < a.getNumSamples(); ++i)
        {
            const auto d = std::abs (a.getSample (channel, i) - b.getSample (channel, i));
            result = std::isnan (d) ? std::numeric_limits<float>::infinity() : juce::jmax (result, d);
        }

        return result;
    }
} // namespace

TEST (NonFiniteInput, OneBadSampleLeavesNoTraceAfterFiftyMilliseconds)
{
    for (const auto& setup : setups)
    {
        const auto clean = run (setup.settings, twoTones());

        for (const auto& bad : badValues)
        {
            for (const auto channel : { 0, 1 })
            {
                SCOPED_TRACE (juce::String (setup.name) + ", " + bad.name + " in channel " + juce::String (channel));
                auto input = twoTones();
                input.setSample (channel, faultAt, bad.value);
                const auto output = run (setup.settings, input);

                ASSERT_EQ (countNonFinite (output), 0);

                // What comes out is what a moment of silence in its place gives.
                auto silenced = twoTones();
                silenced.setSample (channel, faultAt, 0.0f);
                EXPECT_LT (maxDifference (output, run (setup.settings, silenced)), 1.0e-6f);

                // The faulted channel carries its tone again within 50 ms: what is left of the
                // fault is at least 30 dB below the tone (a channel left silent would differ by
                // the whole tone, a poisoned one would not be finite). It is not nothing: a
                // resonant filter or the machine's own response rings on after a dropout.
                const auto after = channelDifference (output, clean, channel, faultAt + recoverySamples);
                std::cout << "[ recovery ] " << setup.name << ", " << bad.name << " in channel " << channel << ": "
                          << 20.0 * std::log10 (juce::jmax (after, 1.0e-12f)) << " dBFS off after 50 ms" << std::endl;
                EXPECT_LT (after, 0.25f * std::pow (10.0f, -30.0f / 20.0f));

                // The other channel never hears of it.
                EXPECT_LT (channelDifference (output, clean, 1 - channel, 0), 1.0e-6f);
            }
        }
    }
}

TEST (NonFiniteInput, AMonoLayoutRecoversToo)
{
    // One channel in and out: the meters take the same sample twice and no width stage runs.
    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);
        auto tone = twoTones();
        tone.setSize (1, runLength, true);
        auto input = tone;
        input.setSample (0, faultAt, std::numeric_limits<float>::quiet_NaN());
        auto silenced = tone;
        silenced.setSample (0, faultAt, 0.0f);

        const auto output = run (setup.settings, input);
        ASSERT_EQ (countNonFinite (output), 0);
        EXPECT_LT (maxDifference (output, run (setup.settings, silenced)), 1.0e-6f);
    }
}

TEST (NonFiniteInput, LoudButRealInputKeepsEveryStageFinite)
{
    // Just below the bound that separates audio from garbage: a 10 ms burst of noise at +100 dBFS
    // through every stage at once, the machine on and off. Nothing may overflow into an
    // infinity or a NaN, during the burst or after it.
    for (const auto machine : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (machine);
        auto input = twoTones();
        const auto burst = makeNoise (2, 480, 1.0e5f, 9);

        for (int ch = 0; ch < 2; ++ch)
            input.copyFrom (ch, faultAt, burst, ch, 0, burst.getNumSamples());

        const auto output = run ({ { "MpowerPower", machine },
                                     { "inputGainKnob", 12.0f },
                                     { "driveKnob", 1.0f },
                                     { "lpfPower", 1.0f },
                                     { "lpfKnob", 800.0f },
                                     { "lpfresKnob", 1.0f },
                                     { "hpfPower", 1.0f },
                                     { "hpfKnob", 60.0f },
                                     { "hpfresKnob", 1.0f },
                                     { "widthKnob", 1.0f } },
            input);
        EXPECT_EQ (countNonFinite (output), 0);
    }
}

TEST (NonFiniteInput, TheGuardTellsAudioFromGarbage)
{
    const auto bound = InputGuard::largestMagnitude;
    const struct
    {
        float value;
        bool isAudio;
    } cases[] = {
        { 0.0f, true },
        { -0.0f, true },
        { 1.0e-40f, true }, // subnormal
        { 0.5f, true },
        { -16.0f, true },
        { bound, true },
        { -bound, true },
        { std::nextafter (bound, 2.0f * bound), false },
        { -1.0e30f, false },
        { std::numeric_limits<float>::max(), false },
        { std::numeric_limits<float>::infinity(), false },
        { -std::numeric_limits<float>::infinity(), false },
        { std::numeric_limits<float>::quiet_NaN(), false },
        { -std::numeric_limits<float>::quiet_NaN(), false },
        { std::numeric_limits<float>::signaling_NaN(), false },
    };

    std::vector<float> block;

    for (const auto& c : cases)
    {
        EXPECT_EQ (InputGuard::isAudio (c.value), c.isAudio) << c.value;
        block.push_back (c.value);
    }

    const auto numBad = static_cast<int> (std::count_if (std::begin (cases), std::end (cases), [] (const auto& c)
        { return ! c.isAudio; }));
    EXPECT_EQ (InputGuard::countNonAudio (block.data(), static_cast<int> (block.size())), numBad);

    InputGuard::silenceNonAudio (block.data(), static_cast<int> (block.size()));

    for (size_t i = 0; i < block.size(); ++i)
    {
        if (cases[i].isAudio)
            EXPECT_EQ (std::memcmp (&block[i], &cases[i].value, sizeof (float)), 0) << "audio must pass bit for bit: " << cases[i].value;
        else
            EXPECT_EQ (block[i], 0.0f) << "index " << i;
    }
}
