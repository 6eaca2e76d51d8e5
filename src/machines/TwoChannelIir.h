// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>

/**
    A first- or second-order IIR filter for one or two channels that computes exactly what
    juce::dsp::IIR::Filter computes (transposed direct form II: the same products and sums in the
    same order, the states snapped to zero after every block), so the samples are the same bit for
    bit.

    It filters both channels in one loop. Every sample of such a filter waits for the one before,
    so a channel on its own leaves the processor idle most of the time; two channels side by side
    take little longer than one.

    Sample is the type the filter computes in (float or double); the audio is float.
*/
template <typename Sample, size_t order>
class TwoChannelIir
{
public:
    static_assert (order == 1 || order == 2, "first- or second-order sections only");

    /** Takes the coefficients of a design of this order. Not on the audio thread while process()
        runs. */
    void setCoefficients (const juce::dsp::IIR::Coefficients<Sample>& coefficients) noexcept
    {
        jassert (coefficients.getFilterOrder() == order);
        const auto* raw = coefficients.getRawCoefficients();
        std::copy (raw, raw + numCoefficients, c.begin());
    }

    /** Clears both channels' states. */
    void reset() noexcept
    {
        for (auto& channel : state)
            channel.fill (Sample (0));
    }

    /** Filters the first one or two of the channels in place. Audio thread; allocates nothing. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept
    {
        if (numChannels >= 2)
            run<2> (channels, numSamples);
        else if (numChannels == 1)
            run<1> (channels, numSamples);
    }

private:
    static constexpr size_t numCoefficients = 2 * order + 1;

    template <size_t numChannels>
    void run (float* const* channels, int numSamples) noexcept
    {
        // Coefficients and states in locals, so that they stay in registers while the samples
        // are written.
        // JUCE's layout: b0, b1 (, b2), a1 (, a2), normalised by a0.
        const auto b0 = c[0], b1 = c[1], b2 = c[2];
        const auto a1 = c[order + 1], a2 = c[numCoefficients - 1];
        std::array<std::array<Sample, order>, numChannels> s;

        for (size_t ch = 0; ch < numChannels; ++ch)
            s[ch] = state[ch];

        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t ch = 0; ch < numChannels; ++ch)
            {
                const auto x = static_cast<Sample> (channels[ch][i]);
                const auto y = x * b0 + s[ch][0];

                if constexpr (order == 1)
                {
                    s[ch][0] = x * b1 - y * a1;
                }
                else
                {
                    s[ch][0] = x * b1 - y * a1 + s[ch][1];
                    s[ch][1] = x * b2 - y * a2;
                }

                channels[ch][i] = static_cast<float> (y);
            }
        }

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            for (auto& value : s[ch])
                juce::dsp::util::snapToZero (value);

            state[ch] = s[ch];
        }
    }

    std::array<Sample, numCoefficients> c {};
    std::array<std::array<Sample, order>, 2> state {};
};
