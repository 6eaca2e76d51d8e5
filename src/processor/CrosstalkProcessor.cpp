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

float CrosstalkProcessor::glidePosition (int done) const noexcept
{
    const auto linear = static_cast<float> (done) / static_cast<float> (rampLength);
    return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * linear);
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
        const auto t = glidePosition (firstDone + i + 1);
        rebalance (lowLeft + i, lowRight + i, 1, start.low + (target.low - start.low) * t);
        rebalance (highLeft + i, highRight + i, 1, start.high + (target.high - start.high) * t);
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
        // A new glide starts from wherever the running one has got to.
        const auto t = remaining > 0 ? glidePosition (rampLength - remaining) : 1.0f;
        start = { start.low + (target.low - start.low) * t, start.high + (target.high - start.high) * t };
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
