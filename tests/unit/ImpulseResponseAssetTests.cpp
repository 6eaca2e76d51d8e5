// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded impulse responses: RIFF layout walked byte by byte (format, chunk list, data
// length, pad byte after odd-length data) and the same bytes read back through JUCE's reader.
#include "ImpulseResponses.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <complex>

namespace
{
    // One embedded response and everything its header must state; `data` and `size` point at the
    // asset's own pointer and length, which are dereferenced only inside each test.
    struct AssetCase
    {
        const char* name;
        const char* const* data;
        const int* size;
        int channels;
        int sampleRate;
        int frames;
        // Compared as a whole vector, so both the order and the count of chunks must match
        // exactly.
        std::vector<std::string> chunks; // every chunk in file order
    };

    std::vector<AssetCase> assetCases()
    {
        using namespace ImpulseResponses;
        return {
            { "A", &impulseTypeA, &impulseTypeASize, 1, 44100, 5032, { "JUNK", "fmt ", "bext", "smpl", "data" } },
            { "B", &impulseTypeB, &impulseTypeBSize, 2, 96000, 10194, { "JUNK", "fmt ", "smpl", "LIST", "data" } },
            { "C", &impulseTypeC, &impulseTypeCSize, 2, 96000, 60328, { "JUNK", "fmt ", "bext", "smpl", "cue ", "data" } },
            { "D", &impulseTypeD, &impulseTypeDSize, 2, 44100, 4429, { "JUNK", "fmt ", "data" } },
            { "E", &impulseTypeE, &impulseTypeESize, 1, 44100, 6337, { "JUNK", "fmt ", "smpl", "LIST", "data" } },
            { "F", &impulseTypeF, &impulseTypeFSize, 2, 44100, 3387, { "JUNK", "fmt ", "bext", "smpl", "LIST", "data" } },
        };
    }

    // RIFF stores every integer little-endian, so both helpers read through JUCE's little-endian
    // conversions.
    juce::uint32 readU32 (const juce::uint8* p)
    {
        return juce::ByteOrder::littleEndianInt (p);
    }
    juce::uint16 readU16 (const juce::uint8* p)
    {
        return juce::ByteOrder::littleEndianShort (p);
    }

    class ImpulseResponseAsset : public ::testing::TestWithParam<AssetCase>
    {
    };
} // namespace

TEST_P (ImpulseResponseAsset, RiffLayoutIsExact)
{
    const auto& c = GetParam();
    const auto* bytes = reinterpret_cast<const juce::uint8*> (*c.data);
    const auto size = static_cast<size_t> (*c.size);

    ASSERT_GE (size, 12u);
    ASSERT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "RIFF");
    ASSERT_EQ (std::string (reinterpret_cast<const char*> (bytes + 8), 4), "WAVE");
    // The RIFF size field counts everything after its own 8-byte header ("RIFF" and the size), so
    // adding 8 must give the whole asset length.
    EXPECT_EQ (readU32 (bytes + 4) + 8u, size);

    std::vector<std::string> chunks;
    size_t position = 12;
    juce::uint32 dataSize = 0;
    size_t dataEnd = 0;

    // The walk stops once fewer than 8 bytes are left for a chunk header; a chunk whose length
    // runs past the end pushes `position` beyond `size`, which the check after the loop reports.
    while (position + 8 <= size)
    {
        const std::string id (reinterpret_cast<const char*> (bytes + position), 4);
        const auto length = readU32 (bytes + position + 4);
        chunks.push_back (id);

        if (id == "fmt ")
        {
            const auto* fmt = bytes + position + 8;
            EXPECT_EQ (readU16 (fmt), 1) << "PCM format tag";
            EXPECT_EQ (readU16 (fmt + 2), c.channels);
            EXPECT_EQ (readU32 (fmt + 4), static_cast<juce::uint32> (c.sampleRate));
            // Byte rate is rate × channels × 3 bytes per 24-bit sample; type B gives 96000 × 2 × 3
            // = 576000.
            EXPECT_EQ (readU32 (fmt + 8), static_cast<juce::uint32> (c.sampleRate * c.channels * 3));
            // Block align is one frame's bytes: 3 for mono, 6 for stereo.
            EXPECT_EQ (readU16 (fmt + 12), c.channels * 3);
            EXPECT_EQ (readU16 (fmt + 14), 24);
        }

        if (id == "data")
        {
            dataSize = length;
            dataEnd = position + 8 + length;
        }

        // Chunks of odd length are followed by one pad byte.
        position += 8 + length + (length & 1u);
    }

    EXPECT_EQ (position, size) << "the chunks must cover the file exactly";
    EXPECT_EQ (chunks, c.chunks);
    // The data length is frames × channels × 3; type E gives 6337 × 1 × 3 = 19011, the only odd
    // length among the cases.
    EXPECT_EQ (dataSize, static_cast<juce::uint32> (c.frames * c.channels * 3));

    // With odd data the pad byte must be the file's last byte, which also requires "data" to be
    // the final chunk.
    if ((dataSize & 1u) != 0)
    {
        ASSERT_EQ (dataEnd + 1, size);
        EXPECT_EQ (bytes[dataEnd], 0) << "pad byte";
    }
}

TEST_P (ImpulseResponseAsset, ReadsBackThroughTheWavReader)
{
    const auto& c = GetParam();
    juce::WavAudioFormat wav;
    // The memory stream reads the asset in place without copying it, and the reader takes
    // ownership of the stream.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (*c.data, static_cast<size_t> (*c.size), false), true));
    ASSERT_NE (reader, nullptr);

    EXPECT_EQ (reader->numChannels, static_cast<unsigned int> (c.channels));
    EXPECT_EQ (reader->sampleRate, c.sampleRate);
    EXPECT_EQ (reader->lengthInSamples, c.frames);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_FALSE (reader->usesFloatingPointData);

    juce::AudioBuffer<float> audio (c.channels, c.frames);
    ASSERT_TRUE (reader->read (&audio, 0, c.frames, 0, true, true));

    for (int ch = 0; ch < c.channels; ++ch)
    {
        const auto range = audio.findMinMax (ch, 0, c.frames);
        // A peak above 0.05 shows that the channel carries a response rather than near-silence.
        EXPECT_GT (range.getEnd(), 0.05f) << "channel " << ch << " holds a response";
        EXPECT_LT (juce::jmax (-range.getStart(), range.getEnd()), 0.96f) << "channel " << ch << " stays clear of full scale";
        // Exact zero in the last frame means the response has decayed and been cut off cleanly,
        // with no truncated tail.
        EXPECT_EQ (audio.getSample (ch, c.frames - 1), 0.0f) << "channel " << ch << " ends in silence";
    }
}

TEST_P (ImpulseResponseAsset, StereoHeadsFoldDownToMonoWithinOneDecibel)
{
    // The two heads of a stereo response differ a little, but summed to mono they may lose no
    // more than 1 dB against the average of their own levels anywhere below 16 kHz.
    const auto& c = GetParam();

    // Types A and E are mono and have no second head to fold.
    if (c.channels < 2)
        GTEST_SKIP() << "one head";

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (*c.data, static_cast<size_t> (*c.size), false), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> audio (2, c.frames);
    ASSERT_TRUE (reader->read (&audio, 0, c.frames, 0, true, true));

    // A single-bin DFT at any frequency: the sum of x[n]·e^(−jwn) over the whole response, with w
    // = 2π·f / rate; 1 kHz at 44.1 kHz gives w ≈ 0.1425 rad per sample.
    auto responseAt = [&] (int ch, double frequency)
    {
        std::complex<double> sum;
        const auto w = juce::MathConstants<double>::twoPi * frequency / c.sampleRate;

        for (int n = 0; n < c.frames; ++n)
            sum += static_cast<double> (audio.getSample (ch, n)) * std::polar (1.0, -w * n);

        return sum;
    };

    // Starts at 0 dB, so if no frequency shows a loss, the reported worst frequency stays 0.
    double worstLossDb = 0.0, worstFrequency = 0.0;

    // Semitone steps from 50 Hz: 50·2^(k/12) stays at or below 16 kHz up to k = 99, which gives
    // 100 frequencies.
    for (auto frequency = 50.0; frequency <= 16000.0; frequency *= std::pow (2.0, 1.0 / 12.0))
    {
        const auto left = responseAt (0, frequency), right = responseAt (1, frequency);
        // |L + R| can never exceed |L| + |R|, so the ratio is at most 1 and the loss is never
        // positive; it reaches 0 dB only when both heads are in phase.
        const auto lossDb = 20.0 * std::log10 (std::abs (left + right) / (std::abs (left) + std::abs (right)));

        if (lossDb < worstLossDb)
        {
            worstLossDb = lossDb;
            worstFrequency = frequency;
        }
    }

    std::cout << "[ fold     ] type" << c.name << ": worst mono fold-down " << worstLossDb << " dB at " << worstFrequency << " Hz" << std::endl;
    EXPECT_GT (worstLossDb, -1.0) << "at " << worstFrequency << " Hz";
}

// Test names become "typeA" through "typeF".
INSTANTIATE_TEST_SUITE_P (Assets, ImpulseResponseAsset, ::testing::ValuesIn (assetCases()), [] (const auto& testInfo)
    { return std::string ("type") + testInfo.param.name; });
