#pragma once

#include "machines/TapeProcessor.h"

#include <chrono>
#include <thread>

namespace testhelpers
{
    /** Waits until the object reports its impulse responses in use, preparing it again between
        polls (a prepare or a processed block is what takes up a response the background loader
        has finished). Gives up after five seconds and returns false. */
    template <typename Machine, typename IsLoaded>
    bool waitForResponses (Machine& machine, double sampleRate, int blockSize, IsLoaded&& isLoaded)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

        while (! isLoaded())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            machine.prepare (sampleRate, blockSize);
        }

        return true;
    }

    /** Prepares a machine and waits until its own response is in use. */
    inline bool prepareLoaded (TapeTypeProcessor& machine, double sampleRate, int blockSize)
    {
        machine.prepare (sampleRate, blockSize);
        return waitForResponses (machine, sampleRate, blockSize, [&]
            { return machine.isImpulseResponseLoaded(); });
    }

    /** Prepares the bank and waits until every machine's response is in use. */
    inline bool prepareLoaded (TapeProcessor& bank, double sampleRate, int blockSize)
    {
        bank.prepare (sampleRate, blockSize);
        return waitForResponses (bank, sampleRate, blockSize, [&]
            { return bank.areImpulseResponsesLoaded(); });
    }
} // namespace testhelpers
