// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrosstalkProcessor.h"

CrosstalkProcessor::CrosstalkProcessor()
{
    // A design for a typical rate until prepare gives the real one.
    lowPass.setCoefficients (*juce::dsp::IIR::Coefficients<float>::makeFirstOrderLowPass (44100.0, crossoverFrequency));
}

void CrosstalkProcessor::prepare (double sampleRate, int maxChannels, int maxBlockSize)
{
    lowPass.setCoefficients (*juce::dsp::IIR::Coefficients<float>::makeFirstOrderLowPass (sampleRate, crossoverFrequency));

    highBand.setSize (maxChannels, maxBlockSize, false, false, true);
    rampLength = juce::jmax (1, static_cast<int> (std::floor (rampSeconds * sampleRate)));
    reset();
}

void CrosstalkProcessor::reset() noexcept
{
    lowPass.reset();
    hasSetting = false;
    remaining = 0;
}

CrosstalkProcessor::Gains CrosstalkProcessor::gainsFor (float widthPosition) noexcept
{
    return { 2.0f * juce::jlimit (0.0f, 0.5f, widthPosition), 2.0f * juce::jlimit (0.0f, 1.0f, widthPosition) };
}

CrosstalkProcessor::Gains CrosstalkProcessor::gainsAt (int done, bool slope) const noexcept
{
    // A cubic from the start's value and slope to the target with zero slope: it leaves a
    // running glide with the slope it had, so that a host moving the control on every block
    // gives one smooth curve rather than a corner at each block.
    const auto t = static_cast<float> (done) / static_cast<float> (rampLength);
    const auto t2 = t * t, t3 = t2 * t;
    const auto fromStart = slope ? 6.0f * t2 - 6.0f * t : 2.0f * t3 - 3.0f * t2 + 1.0f;
    const auto fromSlope = slope ? 3.0f * t2 - 4.0f * t + 1.0f : t3 - 2.0f * t2 + t;
    const auto toTarget = slope ? 6.0f * t - 6.0f * t2 : 3.0f * t2 - 2.0f * t3;
    return { fromStart * start.low + fromSlope * startSlope.low + toTarget * target.low,
        fromStart * start.high + fromSlope * startSlope.high + toTarget * target.high };
}

void CrosstalkProcessor::rebalance (float* left, float* right, int numSamples, float sideGain) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto sum = left[i] + right[i];
        const auto difference = (left[i] - right[i]) * sideGain;
        left[i] = (sum + difference) * 0.5f;
        right[i] = (sum - difference) * 0.5f;
    }
}

void CrosstalkProcessor::rebalanceGliding (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    auto* lowLeft = buffer.getWritePointer (0);
    auto* lowRight = buffer.getWritePointer (1);
    auto* highLeft = highBand.getWritePointer (0);
    auto* highRight = highBand.getWritePointer (1);
    const auto firstDone = rampLength - remaining;

    for (int i = 0; i < numSamples; ++i)
    {
        // The sample that ends the glide already has the target's gains.
        const auto gains = gainsAt (firstDone + i + 1, false);
        rebalance (lowLeft + i, lowRight + i, 1, gains.low);
        rebalance (highLeft + i, highRight + i, 1, gains.high);
    }

    remaining -= numSamples;
}

void CrosstalkProcessor::process (juce::AudioBuffer<float>& buffer, float widthPosition) noexcept
{
    jassert (buffer.getNumChannels() >= 2);

    if (! hasSetting)
    {
        hasSetting = true;
        setting = widthPosition;
        target = gainsFor (widthPosition);
        remaining = 0;
    }
    else if (widthPosition != setting)
    {
        // A new glide starts from wherever the running one has got to, with its slope.
        const auto done = rampLength - remaining;
        const auto from = remaining > 0 ? gainsAt (done, false) : target;
        startSlope = remaining > 0 ? gainsAt (done, true) : Gains { 0.0f, 0.0f };
        start = from;
        setting = widthPosition;
        target = gainsFor (widthPosition);
        remaining = rampLength;
    }

    highBand.makeCopyOf (buffer, true);

    const auto numSamples = buffer.getNumSamples();
    lowPass.process (buffer.getArrayOfWritePointers(), 2, numSamples);

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::subtract (highBand.getWritePointer (ch), buffer.getReadPointer (ch), numSamples);

    const auto glide = juce::jmin (remaining, numSamples);

    if (glide > 0)
        rebalanceGliding (buffer, glide);

    rebalance (buffer.getWritePointer (0) + glide, buffer.getWritePointer (1) + glide, numSamples - glide, target.low);
    rebalance (highBand.getWritePointer (0) + glide, highBand.getWritePointer (1) + glide, highBand.getNumSamples() - glide, target.high);

    const auto length = juce::jmin (numSamples, highBand.getNumSamples());

    for (int ch = 0; ch < juce::jmin (buffer.getNumChannels(), highBand.getNumChannels()); ++ch)
        buffer.addFrom (ch, 0, highBand, ch, 0, length);
}
