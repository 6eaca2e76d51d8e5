// SPDX-License-Identifier: GPL-3.0-or-later
// One machine: silence, mono buffers, the neutral machines, the sub-sonic shelf, impulse responses
// at other host rates and the hysteresis history across a second prepare.
#include "helpers/MachineTestHelpers.h"
#include "helpers/ProcessorHelpers.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    struct MachineId
    {
        TapeType type;
        TapeSpeed speed;
    };

    std::vector<MachineId> allMachines()
    {
        std::vector<MachineId> ids;

        for (int speed = 0; speed < 2; ++speed)
            for (int type = 0; type < 6; ++type)
                ids.push_back ({ static_cast<TapeType> (type), static_cast<TapeSpeed> (speed) });

        return ids;
    }

    std::string machineName (const ::testing::TestParamInfo<MachineId>& info)
    {
        return "type" + std::to_string (static_cast<int> (info.param.type)) + "speed" + std::to_string (static_cast<int> (info.param.speed));
    }

    void processInBlocks (TapeTypeProcessor& machine, juce::AudioBuffer<float>& buffer)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(),
                buffer.getNumChannels(),
                start,
                juce::jmin (blockSize, buffer.getNumSamples() - start));
            machine.setOversampling (1);
            machine.setSolver (4);
            machine.process (block);
        }
    }

    class EveryMachine : public ::testing::TestWithParam<MachineId>
    {
    };
} // namespace

TEST_P (EveryMachine, SilenceInGivesSilenceOutFromAFreshMachine)
{
    TapeTypeProcessor machine (GetParam().type, GetParam().speed);
    ASSERT_TRUE (testhelpers::prepareLoaded (machine, rate, blockSize));

    juce::AudioBuffer<float> buffer (2, 20 * blockSize);
    buffer.clear();
    processInBlocks (machine, buffer);

    EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);
}

// A mono buffer runs the first hysteresis model only; the second keeps its fresh history.
TEST_P (EveryMachine, MonoBufferRunsOnlyTheFirstChannel)
{
    TapeTypeProcessor machine (GetParam().type, GetParam().speed);
    machine.prepare (rate, blockSize);

    auto mono = testhelpers::makeSine (1, 8 * blockSize, 220.0, rate, 0.8f);
    processInBlocks (machine, mono);

    EXPECT_NE (machine.getHysteresis (0).getLastMagnetisation(), 0.0);
    EXPECT_EQ (machine.getHysteresis (1).getLastMagnetisation(), 0.0);
    EXPECT_GT (mono.getMagnitude (0, 0, mono.getNumSamples()), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Machines, EveryMachine, ::testing::ValuesIn (allMachines()), machineName);

TEST (TapeTypeProcessor, NeutralMachinesUseUnitGainsAndNoResponse)
{
    for (int speed = 0; speed < 2; ++speed)
    {
        for (int type = 3; type < 6; ++type)
        {
            TapeTypeProcessor machine (static_cast<TapeType> (type), static_cast<TapeSpeed> (speed));
            machine.prepare (rate, blockSize);

            SCOPED_TRACE ("type " + std::to_string (type) + " speed " + std::to_string (speed));
            EXPECT_EQ (machine.getInputGain(), 1.0f);
            EXPECT_EQ (machine.getOutputGain(), 1.0f);
            EXPECT_FALSE (machine.hasImpulseResponse());
            EXPECT_EQ (machine.getImpulseResponseSize(), 1);
        }
    }
}

TEST (TapeTypeProcessor, LowShelfAttenuatesOnlyTheSubSonicRange)
{
    TapeTypeProcessor machine (TapeType::type0, TapeSpeed::speed0);
    machine.prepare (rate, blockSize);
    const auto& shelf = machine.getLowShelfCoefficients();

    auto decibelsAt = [&] (double frequency)
    { return juce::Decibels::gainToDecibels (shelf.getMagnitudeForFrequency (frequency, rate)); };

    // The coefficients are single precision, which moves the curve near DC by a few tenths of a
    // decibel from the ideal -23.9 dB at 5 Hz and -12 dB at the corner.
    EXPECT_NEAR (decibelsAt (5.0), -23.9, 0.6);
    EXPECT_NEAR (decibelsAt (25.0), -12.0, 0.25);
    EXPECT_NEAR (decibelsAt (1000.0), 0.0, 0.001);
}

// The responses are resampled to the host rate with their duration kept; the response of the
// fast valve machine starts and ends with silence that is trimmed away.
TEST (TapeTypeProcessor, ResponsesKeepTheirDurationAtTheHostRate)
{
    struct Case
    {
        TapeType type;
        TapeSpeed speed;
        double hostRate;
        int expectedFrames;
    };

    const Case cases[] = {
        { TapeType::type0, TapeSpeed::speed1, 48000.0, 10194 / 2 },
        { TapeType::type1, TapeSpeed::speed0, 48000.0, 60328 / 2 },
        { TapeType::type0, TapeSpeed::speed1, 96000.0, 10194 },
        { TapeType::type0, TapeSpeed::speed0, 44100.0, 5032 },
        { TapeType::type2, TapeSpeed::speed0, 44100.0, 6337 },
        { TapeType::type2, TapeSpeed::speed1, 88200.0, 3387 * 2 },
    };

    for (const auto& c : cases)
    {
        TapeTypeProcessor machine (c.type, c.speed);
        ASSERT_TRUE (testhelpers::prepareLoaded (machine, c.hostRate, blockSize));
        SCOPED_TRACE ("type " + std::to_string (static_cast<int> (c.type)) + " speed " + std::to_string (static_cast<int> (c.speed)) + " at " + std::to_string (c.hostRate));
        EXPECT_NEAR (machine.getImpulseResponseSize(), c.expectedFrames, 2);
    }

    TapeTypeProcessor trimmed (TapeType::type1, TapeSpeed::speed1);
    ASSERT_TRUE (testhelpers::prepareLoaded (trimmed, 44100.0, blockSize));
    EXPECT_LT (trimmed.getImpulseResponseSize(), 4429 - 48);
    EXPECT_GT (trimmed.getImpulseResponseSize(), 1000);
}

TEST (TapeTypeProcessor, SecondPrepareKeepsTheMagnetisation)
{
    TapeTypeProcessor machine (TapeType::type1, TapeSpeed::speed0);
    machine.prepare (rate, blockSize);

    auto loud = testhelpers::makeSine (2, 4 * blockSize, 100.0, rate, 1.0f);
    processInBlocks (machine, loud);

    const auto left = machine.getHysteresis (0).getLastMagnetisation();
    const auto right = machine.getHysteresis (1).getLastMagnetisation();
    ASSERT_NE (left, 0.0);

    machine.prepare (44100.0, 256);
    machine.setOversampling (1);

    EXPECT_EQ (machine.getHysteresis (0).getLastMagnetisation(), left);
    EXPECT_EQ (machine.getHysteresis (1).getLastMagnetisation(), right);
    EXPECT_EQ (machine.getHysteresis (0).getSampleRate(), 88200.0);

    // The next sample continues from the kept history instead of restarting at 0: silence in
    // does not give silence out.
    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    machine.process (silence);
    EXPECT_GT (silence.getMagnitude (0, 0, 256), 0.0f);
}

TEST (TapeTypeProcessor, ResetClearsTheAudioButKeepsTheMagnetisation)
{
    // Two machines take the same loud signal; one is reset before both take silence. The other
    // one still plays out what its filters and convolution held; the reset one only carries the
    // remanent magnetisation, the same in both.
    TapeTypeProcessor held (TapeType::type2, TapeSpeed::speed1), cleared (TapeType::type2, TapeSpeed::speed1);

    for (auto* machine : { &held, &cleared })
    {
        ASSERT_TRUE (testhelpers::prepareLoaded (*machine, rate, blockSize));
        // The noise dies away smoothly, so silence afterwards is no step for the hysteresis.
        auto loud = testhelpers::makeNoise (2, 8 * blockSize, 0.8f, 4);

        for (int ch = 0; ch < 2; ++ch)
            loud.applyGainRamp (ch, 7 * blockSize, blockSize, 1.0f, 0.0f);

        processInBlocks (*machine, loud);
    }

    cleared.reset();

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NE (cleared.getHysteresis (ch).getLastMagnetisation(), 0.0);
        EXPECT_EQ (cleared.getHysteresis (ch).getLastMagnetisation(), held.getHysteresis (ch).getLastMagnetisation());
    }

    juce::AudioBuffer<float> fromHeld (2, 4 * blockSize), fromCleared (2, 4 * blockSize);
    fromHeld.clear();
    fromCleared.clear();
    processInBlocks (held, fromHeld);
    processInBlocks (cleared, fromCleared);

    const auto heldPeak = fromHeld.getMagnitude (0, 0, 4 * blockSize);
    const auto clearedPeak = fromCleared.getMagnitude (0, 0, 4 * blockSize);
    std::cout << "[ reset    ] tail after loud noise: " << juce::Decibels::gainToDecibels (heldPeak) << " dBFS held, "
              << juce::Decibels::gainToDecibels (clearedPeak) << " dBFS after a reset" << std::endl;
    EXPECT_GT (heldPeak, 0.01f);
    EXPECT_LT (clearedPeak, heldPeak * 0.1f);
}
