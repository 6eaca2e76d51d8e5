// SPDX-License-Identifier: GPL-3.0-or-later
// The host's offline flag through the built VST3 and LV2 bundles (the VST3 process mode, the LV2
// free-wheeling port): it moves the machine section to its offline oversampling without moving
// anything in time or changing the latency the host compensates.
#include "helpers/SignalStats.h"
#include "integration/HostedPluginTest.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
    class HostedQualityTest : public HostedPluginTest
    {
    protected:
        /** A fresh instance run over `input` from its first block, realtime or offline. */
        juce::AudioBuffer<float> renderFresh (const juce::AudioBuffer<float>& input, bool offline, int& latency)
        {
            auto loaded = loadAnother();
            EXPECT_NE (loaded.instance, nullptr) << loaded.error;
            auto& processor = *loaded.instance;
            processor.setNonRealtime (offline);
            processor.prepareToPlay (defaultRate, defaultBlock);
            auto output = input;
            processInBlocks (processor, output, defaultBlock);
            latency = processor.getLatencySamples();
            return output;
        }
    };

    bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
                return false;

        return true;
    }

    /** The host's Turtle state text with `extra` appended to the plug-in's own bytes in it, or
        an empty block when the text holds no such bytes. */
    juce::MemoryBlock withPluginBytesAppended (const juce::MemoryBlock& hostState, const juce::MemoryBlock& extra)
    {
        const auto text = hostState.toString();

        for (int start = text.indexOfChar ('"'); start >= 0; start = text.indexOfChar (start + 1, '"'))
        {
            const auto end = text.indexOfChar (start + 1, '"');

            if (end < 0)
                break;

            const auto literal = text.substring (start + 1, end);
            juce::MemoryBlock bytes;

            if (! literal.containsOnly ("0123456789") && literal.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789")
                && literal.contains (".") && bytes.fromBase64Encoding (literal) && bytes.getSize() > 100)
            {
                bytes.append (extra.getData(), extra.getSize());
                const auto rewritten = text.substring (0, start + 1) + bytes.toBase64Encoding() + text.substring (end);
                return juce::MemoryBlock (rewritten.toRawUTF8(), rewritten.getNumBytesAsUTF8());
            }

            start = end;
        }

        return {};
    }

    /** JUCE's delay for 2^stages times half-band oversampling, rounded to whole samples. */
    int oversamplingDelay (int stages)
    {
        const juce::dsp::Oversampling<float> reference (2, static_cast<size_t> (stages), juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
        return juce::roundToInt (reference.getLatencyInSamples());
    }
} // namespace

TEST_P (HostedQualityTest, TheOfflineFlagChangesTheSoundButNotItsPlaceInTime)
{
    // A loud 5 kHz tone: its harmonics fold back differently at another oversampling factor.
    juce::AudioBuffer<float> input (2, 16384);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (ch, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 5000.0f * static_cast<float> (i) / static_cast<float> (defaultRate)));

    int latencies[3] {};
    const auto playing = renderFresh (input, false, latencies[0]);
    const auto offline = renderFresh (input, true, latencies[1]);
    const auto playingAgain = renderFresh (input, false, latencies[2]);

    // Two realtime runs agree bit for bit, so a difference offline comes from the flag.
    EXPECT_TRUE (sameSamples (playing, playingAgain));
    EXPECT_FALSE (sameSamples (playing, offline));
    EXPECT_EQ (bestLag (playing, offline, 8), 0);

    // By default the plug-in plays at 2x and renders at 4x, and reports the slower one's delay,
    // which is more than 2x alone would need.
    EXPECT_GT (latencies[0], oversamplingDelay (1));
    EXPECT_EQ (latencies[1], latencies[0]);
    EXPECT_EQ (latencies[2], latencies[0]);
}

TEST_P (HostedQualityTest, FlippingTheFlagMidStreamKeepsTheOutputCleanAndTheLatency)
{
    instance().prepareToPlay (defaultRate, defaultBlock);
    settle (instance()); // an LV2 host reads the latency port after a processed block
    const auto latency = instance().getLatencySamples();
    ASSERT_GT (latency, 0);
    const auto input = makeNoise (2, defaultBlock, 0.5f, 5);
    SignalStats stats;

    for (int block = 0; block < 64; ++block)
    {
        instance().setNonRealtime ((block / 4) % 2 == 1);
        auto buffer = input;
        juce::MidiBuffer midi;
        instance().processBlock (buffer, midi);
        stats.add (buffer);
        EXPECT_EQ (instance().getLatencySamples(), latency) << "block " << block;
    }

    EXPECT_TRUE (stats.isClean (4.0f)) << stats.describe();
}

// JUCE's LV2 host keeps a session as Turtle text, with the plug-in's own bytes as one string in
// JUCE's base64 form ("<size>.<characters>"). A session with other factors is written the way the
// plug-in writes it: the state tree, then a tagged tail with the two factors.
TEST (HostedLv2Quality, ASessionsFactorsComeBackAndKeepEveryPairInTime)
{
    auto reference = loadHostedPlugin (HostedFormat::lv2, HostedPluginTest::defaultRate, HostedPluginTest::defaultBlock);
    ASSERT_NE (reference.instance, nullptr) << reference.error;
    const auto defaults = stateOf (*reference.instance);

    juce::AudioBuffer<float> input (2, 8192);
    input.clear();
    input.setSample (0, 300, 0.05f);
    input.setSample (1, 300, 0.05f);

    for (const auto playing : { 2, 4 })
    {
        for (const auto offline : { 2, 4, 8, 16 })
        {
            SCOPED_TRACE (std::to_string (playing) + "x playing, " + std::to_string (offline) + "x offline");
            const juce::uint8 tail[] = { 'Q', 'L', 'T', '1', static_cast<juce::uint8> (playing), static_cast<juce::uint8> (offline) };
            const auto session = withPluginBytesAppended (defaults, playing != 2 || offline != 4 ? juce::MemoryBlock (tail, sizeof (tail)) : juce::MemoryBlock());
            ASSERT_GT (session.getSize(), 0u);

            juce::AudioBuffer<float> outputs[2];
            int latencies[2] {};

            for (const auto isOffline : { false, true })
            {
                auto loaded = loadHostedPlugin (HostedFormat::lv2, HostedPluginTest::defaultRate, HostedPluginTest::defaultBlock);
                ASSERT_NE (loaded.instance, nullptr) << loaded.error;
                auto& processor = *loaded.instance;
                processor.setStateInformation (session.getData(), static_cast<int> (session.getSize()));
                settle (processor);
                EXPECT_EQ (stateOf (processor), session);

                processor.setNonRealtime (isOffline);
                processor.prepareToPlay (HostedPluginTest::defaultRate, HostedPluginTest::defaultBlock);
                auto& output = outputs[isOffline ? 1 : 0];
                output = input;
                processInBlocks (processor, output, HostedPluginTest::defaultBlock);
                latencies[isOffline ? 1 : 0] = processor.getLatencySamples();
            }

            EXPECT_EQ (latencies[0], latencies[1]);
            EXPECT_GE (latencies[0], oversamplingDelay (1));
            EXPECT_EQ (bestLag (outputs[0], outputs[1], 8), 0);
            EXPECT_EQ (sameSamples (outputs[0], outputs[1]), playing == offline);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedQualityTest, ::testing::Values (HostedFormat::vst3, HostedFormat::lv2), formatTestName);
