// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

/**
    The sample-and-hold half of the lo-fi stage, one per channel.

    It imitates a lower sample rate by holding captured samples: a sample is captured whenever the
    reduced-rate index (time since the start of the cycle times the target rate) has moved past the
    last captured one, and once at the start of every cycle. A cycle lasts one second of host
    samples plus one, after which the index starts again at 0.
*/
class SampleReducer
{
public:
    /** Sets the host rate in Hz. Called at prepare; leaves the target and the counters alone. */
    void setSampleRate (double rate) noexcept;

    /** Sets the reduced rate in Hz (a whole number, at least 1). A different rate restarts the
        cycle and forgets the held sample; the same rate changes nothing. Audio thread. */
    void setTargetRate (double rate) noexcept;

    /** Processes one sample. Audio thread. */
    float reduceSample (float x) noexcept
    {
        if (sampleRate == targetRate)
            return x;

        const auto phase = static_cast<float> (static_cast<double> (counter) * inverseSampleRate);
        const auto index = static_cast<std::uint32_t> (static_cast<std::int32_t> (targetRate * static_cast<double> (phase)));

        float result = heldValue;

        // Index 0 is captured once, at the start of the cycle, and then held like every other.
        // The cycle's last sample can reach an index one past the target rate; the restart on
        // the next sample captures instead, so that last period is held one sample longer
        // rather than cut to a single sample.
        if (cycleStart || (index > lastIndex && static_cast<double> (index) < targetRate))
        {
            heldValue = x;
            lastIndex = index;
            result = x;
            cycleStart = false;
        }

        ++counter;

        if (counter > static_cast<std::uint32_t> (sampleRate))
        {
            counter = 0;
            lastIndex = 0;
            cycleStart = true;
        }

        return result;
    }

    double getSampleRate() const noexcept
    {
        return sampleRate;
    }
    double getTargetRate() const noexcept
    {
        return targetRate;
    }
    std::uint32_t getCounter() const noexcept
    {
        return counter;
    }

private:
    double sampleRate = 48000.0;
    double inverseSampleRate = static_cast<double> (1.0f / 48000.0f);
    double targetRate = 48000.0;
    std::uint32_t counter = 0;
    std::uint32_t lastIndex = 0;
    float heldValue = 0.0f;
    bool cycleStart = true;
};
