// SPDX-License-Identifier: GPL-3.0-or-later
// processBlock must never allocate or free heap memory: for every block size from 1 up to the
// prepared maximum (and beyond it), in mono and stereo, over all machines, machine switches and a
// range of settings, with gain ramps and filter changes in flight.
#include "helpers/ProcessorHelpers.h"
#include "machines/TapeTypeProcessor.h"
#include "realtime/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    constexpr int preparedBlock = 512;

    struct Setting
    {
        const char* name;
        std::vector<std::pair<const char*, float>> rawValues;
        bool randomise = false;
    };

    const char* const machineButtons[] = { "typeAbutton", "typeBbutton", "typeCbutton", "typeDbutton", "typeEbutton", "typeFbutton" };

    // Each block selects the next machine, so every block but the first of a run is a switch.
    void selectMachine (RuvidedorAudioProcessor& processor, int index)
    {
        for (int i = 0; i < 6; ++i)
            testhelpers::setParameter (processor, machineButtons[i], i == index % 6 ? 1.0f : 0.0f);
    }
} // namespace

TEST (RealtimeSafety, ProcessBlockNeverAllocatesForAnyBlockSize)
{
    const Setting settings[] = {
        { "defaults", {} },
        { "everything on",
            { { "sampleRatioKnob", 0.1f },
                { "bitrateKnob", 6.0f },
                { "shiftKnob", 3.5f },
                { "driveKnob", 2.1f },
                { "widthKnob", 0.8f },
                { "lpfPower", 1.0f },
                { "lpfKnob", 2000.0f },
                { "lpfresKnob", 0.9f },
                { "hpfPower", 1.0f },
                { "hpfKnob", 200.0f },
                { "hpfresKnob", 0.9f },
                { "mixGainKnob", 60.0f },
                { "inputGainKnob", 10.0f },
                { "outputGainKnob", -6.0f } } },
        { "machine section off", { { "MpowerPower", 0.0f } } },
        { "main power off", { { "powerPower", 0.0f } } },
        { "disk power off", { { "diskPower", 0.0f } } },
        { "random", {}, true },
    };

    std::vector<int> blockSizes;

    for (int size = 1; size <= preparedBlock; ++size)
        blockSizes.push_back (size);

    for (const auto size : { preparedBlock + 1, 1000, 4 * preparedBlock + 3 })
        blockSizes.push_back (size);

    const auto source = testhelpers::makeNoise (2, 4 * preparedBlock + 3, 0.5f, 17);
    juce::Random random (5);
    long blocksChecked = 0;

    for (const auto numChannels : { 1, 2 })
    {
        for (const auto& setting : settings)
        {
            SCOPED_TRACE (juce::String (setting.name) + (numChannels == 1 ? ", mono" : ", stereo"));

            RuvidedorAudioProcessor processor;
            testhelpers::prepare (processor, 48000.0, preparedBlock, numChannels);
            ASSERT_EQ (processor.getTotalNumOutputChannels(), numChannels);

            for (const auto& [id, value] : setting.rawValues)
                testhelpers::setParameter (processor, id, value);

            juce::AudioBuffer<float> storage (numChannels, source.getNumSamples());
            juce::MidiBuffer midi;
            long allocations = 0, releases = 0;
            int firstFailingSize = 0;
            std::size_t firstAllocationSize = 0;

            for (size_t index = 0; index < blockSizes.size(); ++index)
            {
                const auto size = blockSizes[index];
                selectMachine (processor, static_cast<int> (index));

                // Moving gains and filters keep the ramps and smoothers busy inside the blocks.
                if (setting.randomise || index % 5 == 0)
                {
                    for (auto* parameter : processor.getParameters())
                        if (setting.randomise && random.nextInt (3) == 0)
                            parameter->setValueNotifyingHost (random.nextFloat());

                    testhelpers::setParameter (processor, "mixGainKnob", random.nextFloat() * 100.0f);
                    testhelpers::setParameter (processor, "inputGainKnob", random.nextFloat() * 20.0f - 10.0f);
                    testhelpers::setParameter (processor, "lpfKnob", 200.0f + random.nextFloat() * 10000.0f);
                }

                for (int ch = 0; ch < numChannels; ++ch)
                    storage.copyFrom (ch, 0, source, ch, 0, size);

                juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), numChannels, 0, size);

                AllocationCounter::arm();
                processor.processBlock (block, midi);
                const auto counts = AllocationCounter::disarm();

                if ((counts.allocations > 0 || counts.releases > 0) && firstFailingSize == 0)
                {
                    firstFailingSize = size;
                    firstAllocationSize = counts.firstAllocationSize;
                }

                allocations += counts.allocations;
                releases += counts.releases;
                ++blocksChecked;
            }

            EXPECT_EQ (allocations, 0) << "first at block size " << firstFailingSize << ", " << firstAllocationSize << " bytes";
            EXPECT_EQ (releases, 0) << "first at block size " << firstFailingSize;
        }
    }

    std::cout << "[ realtime ] " << blocksChecked << " blocks checked" << std::endl;
}

// A machine builds only the oversampler it was prepared for. Asking for another factor while audio
// runs must neither allocate nor change the sound (the prepared one stays in use); the factor
// asked for takes effect with the next prepare.
TEST (RealtimeSafety, AnOversamplingFactorAskedForWhileRunningWaitsForPrepare)
{
    // Machines without a response of their own, so no background loading affects the output.
    TapeTypeProcessor asking (TapeType::type3, TapeSpeed::speed0), steady (TapeType::type3, TapeSpeed::speed0);
    asking.prepare (48000.0, 256);
    steady.prepare (48000.0, 256);

    const auto source = testhelpers::makeNoise (2, 256, 0.5f, 23);
    long allocations = 0;

    for (int block = 0; block < 20; ++block)
    {
        juce::AudioBuffer<float> a (source), b (source);

        AllocationCounter::arm();
        asking.setOversampling (block % 5);
        asking.setSolver (4);
        asking.process (a);
        allocations += AllocationCounter::disarm().allocations;

        steady.setOversampling (1);
        steady.setSolver (4);
        steady.process (b);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "block " << block << ", channel " << ch << ", sample " << i;

        EXPECT_EQ (asking.getHysteresis (0).getSampleRate(), 96000.0) << "block " << block;
    }

    EXPECT_EQ (allocations, 0);

    asking.setOversampling (3);
    asking.prepare (48000.0, 256);
    EXPECT_EQ (asking.getHysteresis (0).getSampleRate(), 8.0 * 48000.0);
    EXPECT_EQ (asking.getHysteresis (1).getSampleRate(), 8.0 * 48000.0);

    juce::AudioBuffer<float> c (source);
    asking.process (c);
    EXPECT_GT (c.getMagnitude (0, 256), 0.0f);
}

// Hosts flip the offline flag between blocks, without a new prepare. Both factors were prepared,
// so moving between them, cross-fade included, allocates nothing: for every pair of factors, at
// block sizes that end a cross-fade at odd places, with machine switches in between.
TEST (RealtimeSafety, FlippingTheOfflineFlagMidStreamNeverAllocates)
{
    for (const auto playing : { 2, 4 })
    {
        for (const auto offline : { 2, 4, 8, 16 })
        {
            SCOPED_TRACE (std::to_string (playing) + "x playing, " + std::to_string (offline) + "x offline");
            RuvidedorAudioProcessor processor (ProcessorPresetManager::FolderUse::readOnly);
            processor.setQuality ({ playing, offline });
            testhelpers::prepare (processor, 48000.0, preparedBlock);

            const auto source = testhelpers::makeNoise (2, preparedBlock, 0.5f, 31);
            juce::MidiBuffer midi;
            long allocations = 0, releases = 0;
            int flips = 0;

            for (int block = 0; block < 300; ++block)
            {
                const auto size = 1 + (block * 97) % preparedBlock;
                juce::AudioBuffer<float> buffer (2, size);

                for (int ch = 0; ch < 2; ++ch)
                    buffer.copyFrom (ch, 0, source, ch, 0, size);

                if (block % 7 == 0)
                {
                    processor.setNonRealtime (! processor.isNonRealtime());
                    ++flips;
                }

                if (block % 50 == 0)
                    selectMachine (processor, block / 50);

                AllocationCounter::arm();
                processor.processBlock (buffer, midi);
                const auto counts = AllocationCounter::disarm();
                allocations += counts.allocations;
                releases += counts.releases;
            }

            EXPECT_GT (flips, 40);
            EXPECT_EQ (allocations, 0);
            EXPECT_EQ (releases, 0);
        }
    }
}

TEST (RealtimeSafety, TheCounterSeesAllocationsOfEveryKind)
{
    // The test above is only worth something if the counter notices what processBlock could do.
    // The pointers go through a volatile so that the compiler cannot drop the pairs.
    static void* volatile sink = nullptr;

    AllocationCounter::arm();
    sink = ::operator new (64);
    ::operator delete (sink);
    sink = ::operator new[] (64, std::align_val_t (64));
    ::operator delete[] (sink, std::align_val_t (64));
    sink = std::malloc (32);
    std::free (sink);
    juce::AudioBuffer<float> buffer (2, 256);
    const auto counts = AllocationCounter::disarm();

    EXPECT_GE (counts.allocations, 4);
    EXPECT_GE (counts.releases, 3);
}
