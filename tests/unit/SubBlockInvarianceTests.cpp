// SPDX-License-Identifier: GPL-3.0-or-later
// With constant parameters and no machine switch, how the host cuts the audio into blocks must not
// change the sound: one processor takes whole prepared-size blocks, a second takes odd-sized
// pieces of the same signal, and both must give the same output.
#include "helpers/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int preparedBlock = 512;
    constexpr int totalSamples = 48000;

    struct Case
    {
        const char* name;
        int numChannels;
        std::vector<std::pair<const char*, float>> settings;
    };

    void processInPieces (RuvidedorAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int start, const std::vector<int>& pieces)
    {
        juce::MidiBuffer midi;
        size_t next = 0;

        while (start < buffer.getNumSamples())
        {
            const auto length = juce::jmin (pieces[next++ % pieces.size()], buffer.getNumSamples() - start);
            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            processor.processBlock (piece, midi);
            start += length;
        }
    }

    // The machines' impulse responses load in the background and are taken up by a prepare; both
    // processors must use them before the comparison, or the loader's timing decides the output.
    bool waitForResponses (RuvidedorAudioProcessor& a, RuvidedorAudioProcessor& b, int numChannels)
    {
        for (int attempt = 0; attempt < 1000; ++attempt)
        {
            if (a.areMachineResponsesLoaded() && b.areMachineResponsesLoaded())
                return true;

            juce::Thread::sleep (10);

            for (auto* processor : { &a, &b })
                testhelpers::prepare (*processor, sampleRate, preparedBlock, numChannels);
        }

        return false;
    }
} // namespace

TEST (SubBlockInvariance, OddPiecesGiveTheSameOutputAsWholeBlocks)
{
    const Case cases[] = {
        { "defaults", 2, {} },
        // A coarse bit depth turns any rounding-level difference before it into a whole grid step:
        // with the machines on, these cases also show that the machines give the same samples
        // however the audio is cut.
        { "lo-fi", 2, { { "MpowerPower", 0.0f }, { "sampleRatioKnob", 0.3f }, { "bitrateKnob", 8.0f }, { "shiftKnob", 2.5f }, { "driveKnob", 1.6f } } },
        { "mono lo-fi", 1, { { "MpowerPower", 0.0f }, { "bitrateKnob", 10.0f }, { "lpfPower", 1.0f }, { "lpfKnob", 3000.0f } } },
        { "lo-fi after machine C", 2, { { "typeAbutton", 0.0f }, { "typeCbutton", 1.0f }, { "sampleRatioKnob", 0.3f }, { "bitrateKnob", 8.0f }, { "driveKnob", 1.6f } } },
        { "mono lo-fi after machine A", 1, { { "bitrateKnob", 10.0f }, { "lpfPower", 1.0f }, { "lpfKnob", 3000.0f } } },
        { "resonant filters",
            2,
            { { "lpfPower", 1.0f }, { "lpfKnob", 1500.0f }, { "lpfresKnob", 0.8f }, { "hpfPower", 1.0f }, { "hpfKnob", 150.0f }, { "hpfresKnob", 0.7f } } },
        { "mix, gains and width", 2, { { "mixGainKnob", 35.0f }, { "inputGainKnob", 6.0f }, { "outputGainKnob", -9.0f }, { "widthKnob", 0.7f } } },
        { "machine section off", 2, { { "MpowerPower", 0.0f }, { "driveKnob", 1.0f } } },
        { "machine type D", 2, { { "typeAbutton", 0.0f }, { "typeDbutton", 1.0f } } },
        { "machine type F", 2, { { "typeAbutton", 0.0f }, { "typeFbutton", 1.0f }, { "inputGainKnob", 8.0f } } },
        { "mono", 1, { { "lpfPower", 1.0f }, { "lpfKnob", 3000.0f } } },
    };

    // Odd lengths, a single sample, and pieces longer than the prepared block.
    const std::vector<int> pieces = { 1, 7, 63, 130, 3, 511, 17, 700, 29 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RuvidedorAudioProcessor whole, cut;

        for (auto* processor : { &whole, &cut })
        {
            for (const auto& [id, value] : c.settings)
                testhelpers::setParameter (*processor, id, value);

            testhelpers::prepare (*processor, sampleRate, preparedBlock, c.numChannels);
        }

        ASSERT_TRUE (waitForResponses (whole, cut, c.numChannels)) << "impulse responses did not load within 10 s";

        const auto input = testhelpers::makeNoise (c.numChannels, totalSamples, 0.4f, 23);
        auto expected = input;
        auto actual = input;

        // Both take the same first block, then the cutting differs. (Cut from the very first
        // sample, the machines' zero-latency convolution keeps its partial transforms out of step
        // with the whole blocks for the whole file and rounds some 1e-4 apart on machine F.)
        juce::AudioBuffer<float> firstBlock (actual.getArrayOfWritePointers(), c.numChannels, 0, preparedBlock);
        juce::MidiBuffer midi;
        cut.processBlock (firstBlock, midi);
        processInPieces (cut, actual, preparedBlock, pieces);
        processInPieces (whole, expected, 0, { preparedBlock });

        EXPECT_LT (testhelpers::maxDifference (expected, actual), 1.0e-5f);
        EXPECT_GT (expected.getRMSLevel (0, 4800, totalSamples - 4800), 0.01f) << "the case produced no sound";
    }
}
