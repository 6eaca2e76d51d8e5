// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/**
    A one-pole envelope follower with an instant attack and a 100 ms release, one per channel.
    It feeds the level meter: the signal chain calls processSample() for every sample on the audio
    thread and publishes the envelope reached at the end of each block through an atomic.
*/
class PeakFollower
{
public:
    /** Sets the host rate in Hz, restarts the envelope from 0 and recomputes the coefficients.
        Called from the processor's prepare, never while audio is being processed. */
    void prepare (float newSampleRate);

    /** Feeds one sample and returns the new envelope (linear amplitude, 1.0 = full scale).
        Audio thread. */
    float processSample (float x) noexcept
    {
        input = x < 0.0f ? -x : x;
        coefficient = input > envelope ? attackCoefficient : releaseCoefficient;
        envelope += (input - envelope) * coefficient;
        return envelope;
    }

    /** The current envelope. */
    float getEnvelope() const noexcept
    {
        return envelope;
    }

    /** The release time constant in seconds. */
    static constexpr float releaseTime = 0.1f;

private:
    float sampleRate = 48000.0f;
    float input = 0.0f;
    float envelope = 0.0f;
    float attackCoefficient = 1.0f;
    float releaseCoefficient = 1.0f;
    float coefficient = 1.0f;
    float releasePole = 0.0f;
};
