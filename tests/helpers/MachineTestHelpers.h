// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "machines/TapeProcessor.h"

namespace testhelpers
{
    /** A machine key: the machine it selects and the rate its response file was recorded at. */
    struct MachineKey
    {
        const char* name;
        TapeType type;
        TapeSpeed speed;
        double responseRate;
    };

    /** The six machine keys, A to F. */
    inline const MachineKey machineKeys[] = {
        { "A", TapeType::type0, TapeSpeed::speed0, 44100.0 },
        { "B", TapeType::type0, TapeSpeed::speed1, 96000.0 },
        { "C", TapeType::type1, TapeSpeed::speed0, 96000.0 },
        { "D", TapeType::type1, TapeSpeed::speed1, 44100.0 },
        { "E", TapeType::type2, TapeSpeed::speed0, 44100.0 },
        { "F", TapeType::type2, TapeSpeed::speed1, 44100.0 },
    };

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
