// SPDX-License-Identifier: GPL-3.0-or-later
// The machines' partitioned convolution: exact against a direct convolution across every partition
// boundary, independent of how the audio is cut into calls, cleared by reset, and equal to JUCE's
// own convolution on every machine's response.
#include "ImpulseResponses.h"
#include "helpers/MachineTestHelpers.h"
#include "helpers/ProcessorHelpers.h"
#include "machines/PartitionedConvolution.h"
#include "machines/TapeTypeProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
    /** Random taps scaled so that the output of full-scale noise stays near full scale. */
    juce::AudioBuffer<float> makeResponse (int numChannels, int length, juce::int64 seed)
    {
        juce::Random random (seed);
        const auto scale = 1.0f / std::sqrt (static_cast<float> (length));
        return testhelpers::makeSignal (numChannels, length, [&] (int, int)
            { return (random.nextFloat() * 2.0f - 1.0f) * scale; });
    }

    /** Feeds every channel of the buffer through the convolution in pieces of the given lengths
        (repeated), channel by channel as a machine does. */
    void convolveInPieces (PartitionedConvolution& convolution, juce::AudioBuffer<float>& buffer, const std::vector<int>& pieces)
    {
        size_t next = 0;

        for (int start = 0; start < buffer.getNumSamples();)
        {
            const auto length = juce::jmin (pieces[next++ % pieces.size()], buffer.getNumSamples() - start);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                convolution.process (ch, buffer.getWritePointer (ch, start), length);

            start += length;
        }
    }

    /** Direct convolution in double precision; audio channel c uses response channel c, or 0. */
    juce::AudioBuffer<float> convolveDirectly (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& response)
    {
        juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());

        for (int ch = 0; ch < input.getNumChannels(); ++ch)
        {
            const auto* h = response.getReadPointer (juce::jmin (ch, response.getNumChannels() - 1));
            const auto* x = input.getReadPointer (ch);

            for (int n = 0; n < input.getNumSamples(); ++n)
            {
                double sum = 0.0;

                for (int k = 0; k <= n && k < response.getNumSamples(); ++k)
                    sum += static_cast<double> (h[k]) * x[n - k];

                output.setSample (ch, n, static_cast<float> (sum));
            }
        }

        return output;
    }

    /** Waits until JUCE's convolution has taken up a response of the given length. */
    bool prepareUntilLoaded (juce::dsp::Convolution& convolution, const juce::dsp::ProcessSpec& spec, int length)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

        do
        {
            convolution.prepare (spec);

            if (convolution.getCurrentIRSize() == length)
                return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        } while (std::chrono::steady_clock::now() < deadline);

        return false;
    }

    void processWithJuce (juce::dsp::Convolution& convolution, juce::AudioBuffer<float>& buffer, const std::vector<int>& pieces)
    {
        size_t next = 0;

        for (int start = 0; start < buffer.getNumSamples();)
        {
            const auto length = juce::jmin (pieces[next++ % pieces.size()], buffer.getNumSamples() - start);
            juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, static_cast<size_t> (start), static_cast<size_t> (length));
            convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
            start += length;
        }
    }

} // namespace

// Lengths on both sides of the direct taps' end and of each level's start and end, mono and stereo
// responses, in pieces that straddle every block boundary.
TEST (PartitionedConvolution, MatchesADirectConvolutionAcrossEveryPartitionBoundary)
{
    struct Case
    {
        int length, channels;
    };

    const Case cases[] = { { 1, 1 }, { 2, 2 }, { 63, 2 }, { 64, 1 }, { 65, 2 }, { 130, 1 }, { 512, 2 }, { 513, 2 }, { 1024, 1 }, { 1025, 2 }, { 1500, 2 }, { 4096, 1 }, { 4097, 2 }, { 8193, 2 }, { 9000, 1 }, { 20000, 2 } };
    const std::vector<int> pieces = { 1, 7, 64, 3, 130, 511, 17, 700, 29, 4096 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("response of " + std::to_string (c.length) + " samples, " + std::to_string (c.channels) + " channel(s)");
        const auto response = makeResponse (c.channels, c.length, c.length);
        const auto input = testhelpers::makeNoise (2, c.length + 5000, 0.5f, 3);

        PartitionedConvolution convolution;
        convolution.prepare (response);
        ASSERT_EQ (convolution.getResponseLength(), c.length);

        auto actual = input;
        convolveInPieces (convolution, actual, pieces);
        const auto expected = convolveDirectly (input, response);

        EXPECT_LT (testhelpers::maxDifference (expected, actual), 2.0e-6f);
    }
}

// The longest responses open every level; the direct part, the levels and the partial sums all
// give each output sample the same arithmetic whatever the call lengths, so the outputs are equal
// bit for bit.
TEST (PartitionedConvolution, OutputIsTheSameBitForBitHoweverTheAudioIsCut)
{
    const auto response = makeResponse (2, 30000, 9);
    const auto input = testhelpers::makeNoise (2, 48000, 0.5f, 4);
    const std::vector<std::vector<int>> cuttings = { { 1 }, { 7 }, { 64 }, { 4096 }, { 1, 7, 63, 130, 3, 511, 17, 700, 29 } };

    PartitionedConvolution reference;
    reference.prepare (response);
    ASSERT_EQ (reference.getPartitionSizes(), (std::vector<int> { 64, 512, 4096 }));
    auto expected = input;
    convolveInPieces (reference, expected, { 512 });

    for (const auto& pieces : cuttings)
    {
        SCOPED_TRACE ("first piece " + std::to_string (pieces.front()) + ", " + std::to_string (pieces.size()) + " lengths");
        PartitionedConvolution convolution;
        convolution.prepare (response);
        auto actual = input;
        convolveInPieces (convolution, actual, pieces);
        EXPECT_TRUE (testhelpers::bitIdentical (expected, actual));
    }
}

// After reset nothing of the earlier audio comes out: the output equals a fresh convolution's.
// Processing only one channel leaves the other's history alone.
TEST (PartitionedConvolution, ResetClearsTheHistoryAndChannelsKeepTheirOwn)
{
    const auto response = makeResponse (2, 12000, 5);
    const auto loud = testhelpers::makeNoise (2, 10000, 1.0f, 6);
    const auto next = testhelpers::makeNoise (2, 16000, 0.3f, 7);

    PartitionedConvolution fresh, used, leftOnly;

    for (auto* convolution : { &fresh, &used, &leftOnly })
        convolution->prepare (response);

    auto expected = next;
    convolveInPieces (fresh, expected, { 100 });

    auto discarded = loud;
    convolveInPieces (used, discarded, { 77 });
    used.reset();
    auto afterReset = next;
    convolveInPieces (used, afterReset, { 100 });
    EXPECT_TRUE (testhelpers::bitIdentical (expected, afterReset));

    // Channel 0 runs alone for a while; channel 1 then starts from its untouched, empty history.
    juce::AudioBuffer<float> leftNoise (1, 9000);
    leftNoise.copyFrom (0, 0, loud, 0, 0, 9000);
    convolveInPieces (leftOnly, leftNoise, { 64 });
    auto right = next;
    leftOnly.process (1, right.getWritePointer (1), right.getNumSamples());
    EXPECT_EQ (std::memcmp (right.getReadPointer (1), expected.getReadPointer (1), sizeof (float) * static_cast<size_t> (right.getNumSamples())), 0);
}

TEST (PartitionedConvolution, WithoutAResponseTheAudioPassesUnchanged)
{
    const auto input = testhelpers::makeNoise (2, 5000, 0.8f, 8);

    PartitionedConvolution unprepared, emptyResponse;
    emptyResponse.prepare (juce::AudioBuffer<float>());

    for (auto* convolution : { &unprepared, &emptyResponse })
    {
        auto output = input;
        convolveInPieces (*convolution, output, { 1, 63, 700 });
        EXPECT_TRUE (testhelpers::bitIdentical (input, output));
        EXPECT_EQ (convolution->getResponseLength(), 1);
    }
}

// The same response, at the same rate, given to JUCE's convolution and to ours: the outputs agree
// to within rounding for every machine, prepared block size and way of cutting the audio. JUCE
// loads on a background thread; its response is in use once it reports the response's length.
TEST (PartitionedConvolution, MatchesJuceConvolutionOnEveryMachineResponse)
{
    struct Cutting
    {
        int preparedBlock;
        std::vector<int> pieces;
    };

    const Cutting cuttings[] = {
        { 512, { 512 } },
        { 512, { 7 } },
        { 64, { 64 } },
        { 64, { 1 } },
        { 512, { 1, 7, 63, 130, 3, 511, 17, 29 } },
    };

    for (const auto& m : testhelpers::machineKeys)
    {
        for (const auto rate : { m.responseRate, 48000.0 })
        {
            const auto response = TapeTypeProcessor::loadImpulseResponse (m.type, m.speed, rate);
            ASSERT_GT (response.getNumSamples(), 1000) << m.name;
            const auto input = testhelpers::makeNoise (2, response.getNumSamples() + 6000, 0.25f, 10);

            PartitionedConvolution ours;
            ours.prepare (response);
            auto expected = input;
            convolveInPieces (ours, expected, { 512 });

            for (const auto& cutting : cuttings)
            {
                SCOPED_TRACE (std::string ("machine ") + m.name + " at " + std::to_string (rate) + " Hz, prepared for "
                              + std::to_string (cutting.preparedBlock) + ", first piece " + std::to_string (cutting.pieces.front()));

                juce::dsp::Convolution juceConvolution;
                auto copy = response;
                juceConvolution.loadImpulseResponse (std::move (copy), rate, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
                ASSERT_TRUE (prepareUntilLoaded (juceConvolution, { rate, static_cast<juce::uint32> (cutting.preparedBlock), 2 }, response.getNumSamples()));

                auto actual = input;
                processWithJuce (juceConvolution, actual, cutting.pieces);
                EXPECT_LT (testhelpers::maxDifference (expected, actual), 1.0e-6f);
            }
        }
    }
}

// At a response's own rate JUCE's convolution can read the embedded file itself: decoding, the
// choice of channels and the trimming of silence give the same response as ours (machine D keeps
// only its first channel, trimmed; the others keep what the file has).
TEST (PartitionedConvolution, ResponsesReadFromTheFilesMatchJucesReading)
{
    using Convolution = juce::dsp::Convolution;
    using namespace ImpulseResponses;

    struct File
    {
        const testhelpers::MachineKey& machine;
        const char* const* data;
        const int* size;
        Convolution::Stereo stereo;
        Convolution::Trim trim;
    };

    const File files[] = {
        { testhelpers::machineKeys[0], &impulseTypeA, &impulseTypeASize, Convolution::Stereo::yes, Convolution::Trim::no },
        { testhelpers::machineKeys[1], &impulseTypeB, &impulseTypeBSize, Convolution::Stereo::yes, Convolution::Trim::no },
        { testhelpers::machineKeys[2], &impulseTypeC, &impulseTypeCSize, Convolution::Stereo::yes, Convolution::Trim::no },
        { testhelpers::machineKeys[3], &impulseTypeD, &impulseTypeDSize, Convolution::Stereo::no, Convolution::Trim::yes },
        { testhelpers::machineKeys[4], &impulseTypeE, &impulseTypeESize, Convolution::Stereo::yes, Convolution::Trim::no },
        { testhelpers::machineKeys[5], &impulseTypeF, &impulseTypeFSize, Convolution::Stereo::yes, Convolution::Trim::no },
    };

    for (const auto& file : files)
    {
        SCOPED_TRACE (std::string ("machine ") + file.machine.name);
        const auto rate = file.machine.responseRate;
        const auto response = TapeTypeProcessor::loadImpulseResponse (file.machine.type, file.machine.speed, rate);
        const auto input = testhelpers::makeNoise (2, response.getNumSamples() + 6000, 0.25f, 11);

        PartitionedConvolution ours;
        ours.prepare (response);
        auto expected = input;
        convolveInPieces (ours, expected, { 512 });

        Convolution juceConvolution;
        juceConvolution.loadImpulseResponse (*file.data, static_cast<size_t> (*file.size), file.stereo, file.trim, 0, Convolution::Normalise::no);
        ASSERT_TRUE (prepareUntilLoaded (juceConvolution, { rate, 512, 2 }, response.getNumSamples()));
        auto actual = input;
        processWithJuce (juceConvolution, actual, { 512 });

        EXPECT_LT (testhelpers::maxDifference (expected, actual), 1.0e-6f);
    }
}
