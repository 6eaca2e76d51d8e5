// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

/**
    The drive half of the lo-fi stage: an arctangent soft clip with its make-up gain, following
    its setting through a short smooth ramp so that a step of the knob does not click.

    The clip only applies above an amount of 1 (below it the signal passes unchanged). A ramp that
    crosses that point fades between the plain and the clipped signal as it goes, so switching the
    clip in or out is as smooth as changing its amount.
*/
class DriveShaper
{
public:
    /** Length of a ramp in seconds, the same as the gain stages'. */
    static constexpr double rampSeconds = 0.02;

    /** The clip of one sample position: amount, make-up gain and the share of clipped signal. */
    struct Curve
    {
        float amount = 0.9f;
        float makeup = 1.0f;
        float wet = 0.0f;

        float operator() (float x) const noexcept
        {
            if (wet == 0.0f)
                return x;

            const auto clipped = std::atan (x * amount) * 0.63661975f * makeup; // 2 / pi
            return wet == 1.0f ? clipped : x + (clipped - x) * wet;
        }
    };

    /** Sets the ramp length for a host rate in Hz and jumps to the amount without a ramp.
        Not on the audio thread. */
    void prepare (double sampleRate, float amount) noexcept
    {
        rampLength = static_cast<int> (std::floor (rampSeconds * sampleRate));
        rampLength = rampLength < 1 ? 1 : rampLength;
        setting = amount;
        start = target = curveFor (amount, amount > 1.0f ? 1.0f : 0.0f);
        remaining = 0;
    }

    /** Sets the amount (0.9 to 3.0) to ramp to; a change starts a new ramp from where the current
        one has got to. Audio thread, once per block. */
    void setTarget (float amount) noexcept
    {
        if (amount == setting)
            return;

        setting = amount;
        start = current();
        target = curveFor (amount, amount > 1.0f ? 1.0f : 0.0f);
        remaining = rampLength;
    }

    /** The curve for the next sample position; moves the ramp on by one sample. Audio thread. */
    Curve next() noexcept
    {
        if (remaining == 0)
            return target;

        const auto curve = current();
        --remaining;
        return curve;
    }

private:
    static Curve curveFor (float amount, float wet) noexcept
    {
        // The clip never runs below an amount of 1; the wet share takes it in and out instead.
        const auto clipAmount = amount > 1.0f ? amount : 1.0f;
        const auto makeup = std::exp (static_cast<float> (1.0 / (static_cast<double> (clipAmount) * 2.2)));
        return { clipAmount, makeup, wet };
    }

    Curve current() const noexcept
    {
        if (remaining == 0)
            return target;

        // A raised-cosine path has no corner where the ramp starts or ends.
        const auto linear = 1.0f - static_cast<float> (remaining) / static_cast<float> (rampLength);
        const auto t = 0.5f - 0.5f * std::cos (3.14159265f * linear);
        const auto amount = start.amount + (target.amount - start.amount) * t;
        const auto wet = start.wet + (target.wet - start.wet) * t;
        return curveFor (amount, wet);
    }

    Curve start, target;
    float setting = 0.9f;
    int rampLength = 1;
    int remaining = 0;
};
