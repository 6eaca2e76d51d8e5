#pragma once

#include "machines/TapeProcessor.h"

namespace testhelpers
{
    /** Prepares a machine; its response is decoded and resampled inside prepare, so it must be
        in use as soon as prepare returns. */
    inline bool prepareLoaded (TapeTypeProcessor& machine, double sampleRate, int blockSize)
    {
        machine.prepare (sampleRate, blockSize);
        return machine.isImpulseResponseLoaded();
    }

    /** Prepares the bank; every machine's response must be in use as soon as prepare returns. */
    inline bool prepareLoaded (TapeProcessor& bank, double sampleRate, int blockSize)
    {
        bank.prepare (sampleRate, blockSize);
        return bank.areImpulseResponsesLoaded();
    }
} // namespace testhelpers
