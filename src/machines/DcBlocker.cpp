#include "machines/DcBlocker.h"

void DcBlocker::prepare (double sampleRate)
{
    const auto coefficients = juce::dsp::IIR::Coefficients<double>::makeHighPass (sampleRate, cornerFrequency);

    for (auto& filter : filters)
        filter.coefficients = coefficients;

    reset();
}

void DcBlocker::reset() noexcept
{
    for (auto& filter : filters)
        filter.reset();
}

void DcBlocker::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numChannels = juce::jmin (block.getNumChannels(), filters.size());

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        auto& filter = filters[ch];
        auto* samples = block.getChannelPointer (ch);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = static_cast<float> (filter.processSample (static_cast<double> (samples[i])));

        filter.snapToZero();
    }
}
