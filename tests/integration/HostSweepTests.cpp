// SPDX-License-Identifier: GPL-3.0-or-later
// A validator's sweep over the built VST3 and LV2: sample rates x block sizes with default and
// random settings, random automation in small sub-blocks, byte-identical state restores, mono and
// stereo layouts, release and prepare again. Nothing may come out non-finite, subnormal or beyond
// a sane bound.
#include "helpers/SignalStats.h"
#include "integration/HostedPluginTest.h"

namespace
{
    // Generous on purpose: +10 dB input and output gain, drive and resonant filters can raise a
    // 0.5 peak input several times, but a blow-up goes far beyond this.
    constexpr float outputBound = 32.0f;

    // A block longer than announced in prepareToPlay is not sent here: both plug-in APIs forbid it
    // and JUCE's VST3 wrapper writes past its buffers when a host does (heap corruption). The
    // processor's own handling of such blocks is tested directly (real-time and fuzz tests).

    bool isPowerSwitch (const juce::String& name)
    {
        return name == "Main Power" || name == "Disk Power";
    }

    /** Random values for every plug-in parameter; the two power switches stay on so that the whole
        chain runs. */
    void applyRandomSettings (juce::AudioProcessor& processor, juce::Random& random)
    {
        for (auto* parameter : pluginParameters (processor))
            parameter->setValueNotifyingHost (isPowerSwitch (parameter->getName (1024)) ? 1.0f : random.nextFloat());
    }

    /** Noise, then silence so that decaying filter and machine states are checked for subnormals. */
    juce::AudioBuffer<float> sweepSignal (int numChannels, int numSamples, juce::int64 seed)
    {
        auto buffer = makeNoise (numChannels, numSamples, 0.5f, seed);
        buffer.clear (numSamples / 2, numSamples - numSamples / 2);
        return buffer;
    }

    class HostSweepTest : public HostedPluginTest
    {
    };
} // namespace

TEST_P (HostSweepTest, RatesAndBlockSizesGiveCleanOutput)
{
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    const int blockSizes[] = { 1, 17, 64, defaultBlock };
    const auto defaults = stateOf (instance());
    juce::Random random (42);
    int combinations = 0;

    for (const auto rate : rates)
    {
        instance().prepareToPlay (rate, defaultBlock);

        for (const auto blockSize : blockSizes)
        {
            for (const auto randomSettings : { false, true })
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (blockSize)
                              + (randomSettings ? ", random settings" : ", defaults"));

                instance().setStateInformation (defaults.getData(), static_cast<int> (defaults.getSize()));

                if (randomSettings)
                    applyRandomSettings (instance(), random);

                settle (instance());

                auto buffer = sweepSignal (2, static_cast<int> (rate * 0.25), random.nextInt64());
                processInBlocks (instance(), buffer, blockSize);

                SignalStats stats;
                stats.add (buffer);
                EXPECT_TRUE (stats.isClean (outputBound)) << stats.describe();
            }

            ++combinations;
        }

        instance().releaseResources();
    }

    std::cout << "[ sweep    ] " << formatName (GetParam()) << ": " << combinations << " rate x block combinations" << std::endl;
}

TEST_P (HostSweepTest, RandomAutomationInSmallSubBlocksGivesCleanOutput)
{
    constexpr int runs = 40;
    constexpr int runLength = 8192;
    auto parameters = pluginParameters (instance());
    juce::Random random (7);
    int changes = 0;

    instance().prepareToPlay (defaultRate, defaultBlock);

    for (int run = 0; run < runs; ++run)
    {
        SCOPED_TRACE ("run " + juce::String (run));
        auto buffer = sweepSignal (2, runLength, run);
        SignalStats stats;
        juce::MidiBuffer midi;

        for (int start = 0; start < runLength;)
        {
            for (int n = random.nextInt ({ 1, 4 }); --n >= 0;)
            {
                auto* parameter = parameters[random.nextInt (parameters.size())];
                // Power switches go off only rarely, so most of each run exercises the whole chain.
                if (isPowerSwitch (parameter->getName (1024)))
                    parameter->setValueNotifyingHost (random.nextInt (8) == 0 ? 0.0f : 1.0f);
                else
                    parameter->setValueNotifyingHost (random.nextFloat());

                ++changes;
            }

            const auto length = juce::jmin (random.nextInt ({ 1, 65 }), runLength - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, length);
            instance().processBlock (block, midi);
            stats.add (block);
            start += length;
        }

        EXPECT_TRUE (stats.isClean (outputBound)) << stats.describe();
    }

    std::cout << "[ sweep    ] " << formatName (GetParam()) << ": " << runs << " automation runs, " << changes
              << " parameter changes" << std::endl;
}

TEST_P (HostSweepTest, StateRestoreGivesTheSameParametersAndIdenticalBytes)
{
    juce::Random random (99);
    instance().prepareToPlay (defaultRate, defaultBlock);

    auto restoreInto = [&] (const juce::MemoryBlock& saved)
    {
        auto other = loadAnother();

        if (other.instance != nullptr)
        {
            other.instance->prepareToPlay (defaultRate, defaultBlock);
            other.instance->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
            settle (*other.instance);
        }

        return other;
    };

    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        applyRandomSettings (instance(), random);
        settle (instance());
        const auto saved = stateOf (instance());
        EXPECT_EQ (stateOf (instance()), saved) << "saving twice gives different bytes";

        // The host keeps the unsnapped values it sent to the original, so two instances restored
        // from the same bytes are compared with each other, and both with the bytes.
        auto first = restoreInto (saved);
        auto second = restoreInto (saved);
        ASSERT_NE (first.instance, nullptr) << first.error;
        ASSERT_NE (second.instance, nullptr) << second.error;

        const auto a = pluginParameters (*first.instance);
        const auto b = pluginParameters (*second.instance);
        ASSERT_EQ (a.size(), b.size());

        for (int i = 0; i < a.size(); ++i)
            EXPECT_NEAR (a[i]->getValue(), b[i]->getValue(), 1.0e-6f) << a[i]->getName (1024);

        EXPECT_EQ (stateOf (*first.instance).toBase64Encoding(), saved.toBase64Encoding());
        EXPECT_EQ (stateOf (*second.instance).toBase64Encoding(), saved.toBase64Encoding());
    }
}

TEST_P (HostSweepTest, MonoAndStereoLayoutsProcessCleanly)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set input, output;
        bool accepted;
    };

    // JUCE's LV2 wrapper exports the default stereo layout as fixed ports, so an LV2 host cannot
    // ask for mono; VST3 negotiates it.
    const auto monoOffered = GetParam() == HostedFormat::vst3;

    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), monoOffered },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input.getDescription() + " -> " + c.output.getDescription());
        auto loaded = loadAnother();
        ASSERT_NE (loaded.instance, nullptr) << loaded.error;
        auto& processor = *loaded.instance;

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);

        const auto applied = processor.setBusesLayout (layout);
        EXPECT_EQ (applied, c.accepted);

        if (! applied)
            continue;

        EXPECT_EQ (processor.getTotalNumOutputChannels(), c.output.size());
        processor.prepareToPlay (defaultRate, defaultBlock);
        auto buffer = sweepSignal (c.output.size(), 24000, 3);
        processInBlocks (processor, buffer, 100);

        SignalStats stats;
        stats.add (buffer);
        EXPECT_TRUE (stats.isClean (outputBound)) << stats.describe();
        EXPECT_GT (buffer.getRMSLevel (0, 4800, 7200), 0.05f) << "the layout produced no sound";
    }
}

TEST_P (HostSweepTest, ReleaseAndPrepareAgainKeepsProcessing)
{
    const std::pair<double, int> preparations[] = { { 48000.0, 512 }, { 96000.0, 64 }, { 44100.0, 1024 }, { 48000.0, 512 } };
    int round = 0;

    for (const auto& [rate, block] : preparations)
    {
        SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block));
        instance().prepareToPlay (rate, block);

        auto buffer = sweepSignal (2, 24000, ++round);
        processInBlocks (instance(), buffer, block);
        instance().releaseResources();

        SignalStats stats;
        stats.add (buffer);
        EXPECT_TRUE (stats.isClean (outputBound)) << stats.describe();
        EXPECT_GT (buffer.getRMSLevel (0, 4800, 7200), 0.05f) << "no sound after preparing again";
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostSweepTest, ::testing::Values (HostedFormat::vst3, HostedFormat::lv2), formatTestName);
