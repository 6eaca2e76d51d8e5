// SPDX-License-Identifier: GPL-3.0-or-later
#include "machines/DcBlocker.h"

void DcBlocker::prepare (double sampleRate)
{
    // With no quality given, makeHighPass designs a Butterworth response; reset then clears state
    // left from any earlier rate.
    filter.setCoefficients (*juce::dsp::IIR::Coefficients<double>::makeHighPass (sampleRate, cornerFrequency));
    reset();
}

void DcBlocker::reset() noexcept
{
    filter.reset();
}

void DcBlocker::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    // At most two channels are filtered, one per filter state; any further channel passes through
    // unchanged, and a mono block passes one.
    const auto numChannels = juce::jmin (block.getNumChannels(), static_cast<size_t> (2));
    float* channels[2] = {};

    for (size_t ch = 0; ch < numChannels; ++ch)
        channels[ch] = block.getChannelPointer (ch);

    filter.process (channels, static_cast<int> (numChannels), static_cast<int> (block.getNumSamples()));
}
