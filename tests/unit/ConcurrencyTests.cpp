// SPDX-License-Identifier: GPL-3.0-or-later
// The host's message thread saves and restores the state, changes parameters and reads the meters
// while its audio thread processes: none of it may race with processBlock (the ThreadSanitizer
// build runs this) or disturb the audio.
#include "helpers/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

TEST (Concurrency, StateParametersAndMetersOverlapProcessing)
{
    RuvidedorAudioProcessor processor;
    testhelpers::prepare (processor, 48000.0, 256);

    juce::MemoryBlock defaults;
    processor.getStateInformation (defaults);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> allFinite { true };

    std::thread audioThread ([&]
        {
            const auto input = testhelpers::makeNoise (2, 256, 0.5f, 9);
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;

            while (running.load())
            {
                buffer.makeCopyOf (input, true);
                processor.processBlock (buffer, midi);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        if (! std::isfinite (buffer.getSample (ch, i)))
                            allFinite = false;

                ++blocks;
            } });

    juce::Random random (3);
    auto& parameters = processor.getParameters();
    float meterSum = 0.0f;

    for (int round = 0; round < 300; ++round)
    {
        for (int n = 0; n < 4; ++n)
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);

        if (round % 3 == 0)
            processor.setStateInformation (defaults.getData(), static_cast<int> (defaults.getSize()));
        else
            processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

        meterSum += processor.leftLevel.peak.load() + processor.rightLevel.peak.load();

        // Let the audio thread get a few blocks in between rounds.
        const auto target = blocks.load() + 2;

        while (blocks.load() < target)
            std::this_thread::yield();
    }

    running = false;
    audioThread.join();

    EXPECT_TRUE (allFinite.load());
    EXPECT_GE (blocks.load(), 600);
    EXPECT_TRUE (std::isfinite (meterSum));
}
