// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/SignalStats.h"

#include <cmath>

void SignalStats::add (const juce::AudioBuffer<float>& buffer, int numChannels)
{
    for (int ch = 0; ch < juce::jmin (numChannels, buffer.getNumChannels()); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = data[i];

            if (! std::isfinite (x))
                ++nonFinite;
            else if (std::fpclassify (x) == FP_SUBNORMAL)
                ++subnormal;
            else
                peak = juce::jmax (peak, std::abs (x));
        }

        samples += buffer.getNumSamples();
    }
}

juce::String SignalStats::describe() const
{
    return juce::String (samples) + " samples, " + juce::String (nonFinite) + " non-finite, "
           + juce::String (subnormal) + " subnormal, peak " + juce::String (peak);
}
