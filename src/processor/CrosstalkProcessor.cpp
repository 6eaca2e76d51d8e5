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
    reset();
}

void CrosstalkProcessor::reset() noexcept
{
    lowPass.reset();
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

void CrosstalkProcessor::process (juce::AudioBuffer<float>& buffer, float widthPosition) noexcept
{
    jassert (buffer.getNumChannels() >= 2);

    highBand.makeCopyOf (buffer, true);

    const auto numSamples = buffer.getNumSamples();
    lowPass.process (buffer.getArrayOfWritePointers(), 2, numSamples);

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::subtract (highBand.getWritePointer (ch), buffer.getReadPointer (ch), numSamples);
    const auto lowGain = 2.0f * juce::jlimit (0.0f, 0.5f, widthPosition);
    const auto highGain = 2.0f * juce::jlimit (0.0f, 1.0f, widthPosition);

    rebalance (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples, lowGain);
    rebalance (highBand.getWritePointer (0), highBand.getWritePointer (1), highBand.getNumSamples(), highGain);

    const auto length = juce::jmin (numSamples, highBand.getNumSamples());

    for (int ch = 0; ch < juce::jmin (buffer.getNumChannels(), highBand.getNumChannels()); ++ch)
        buffer.addFrom (ch, 0, highBand, ch, 0, length);
}
