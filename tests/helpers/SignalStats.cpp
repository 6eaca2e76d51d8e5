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

            // Non-finite and subnormal samples are counted but kept out of peak, so peak reflects
            // only normal finite values.
            if (! std::isfinite (x))
                ++nonFinite;
            else if (std::fpclassify (x) == FP_SUBNORMAL)
                ++subnormal;
            else
                peak = juce::jmax (peak, std::abs (x));
        }

        // Counts samples across channels: two channels of 256 samples add 512.
        samples += buffer.getNumSamples();
    }
}

juce::String SignalStats::describe() const
{
    return juce::String (samples) + " samples, " + juce::String (nonFinite) + " non-finite, "
           + juce::String (subnormal) + " subnormal, peak " + juce::String (peak);
}

int bestLag (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int maxLag)
{
    auto best = 0;
    auto bestSum = -1.0;

    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        auto sum = 0.0;

        // Summing only from maxLag to size - maxLag keeps i + lag inside b when b is as long as a:
        // with 100 samples and maxLag 10, i runs 10..89 and i + lag spans 0..99.
        for (int i = maxLag; i < a.getNumSamples() - maxLag; ++i)
            sum += static_cast<double> (a.getSample (0, i)) * static_cast<double> (b.getSample (0, i + lag));

        // The strict comparison keeps the most negative lag on ties, and since bestSum starts at
        // -1, lag 0 is returned if every sum is at most -1.
        if (sum > bestSum)
        {
            bestSum = sum;
            best = lag;
        }
    }

    return best;
}
