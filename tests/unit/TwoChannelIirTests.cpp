// SPDX-License-Identifier: GPL-3.0-or-later
// The two-channel filter section against JUCE's IIR filter, as the chain used it before: the
// same samples bit for bit for first- and second-order designs, in float and in double, in mono
// and stereo, for any cut into blocks (the states are snapped to zero where each block ends) and
// across resets.
#include "helpers/ProcessorHelpers.h"
#include "machines/TwoChannelIir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    /** JUCE's filter, one per channel, run block by block in place, as the crosstalk and the
        machines' shelf ran it. */
    void filterWithJuce (std::vector<juce::dsp::IIR::Filter<float>>& filters, float* const* channels, int numChannels, int numSamples)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            juce::dsp::AudioBlock<float> block (channels + ch, 1, static_cast<size_t> (numSamples));
            filters[static_cast<size_t> (ch)].process (juce::dsp::ProcessContextReplacing<float> (block));
        }
    }

    /** JUCE's double-precision filter sample by sample on float audio, as the DC blocker ran it. */
    void filterWithJuce (std::vector<juce::dsp::IIR::Filter<double>>& filters, float* const* channels, int numChannels, int numSamples)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& filter = filters[static_cast<size_t> (ch)];

            for (int i = 0; i < numSamples; ++i)
                channels[ch][i] = static_cast<float> (filter.processSample (static_cast<double> (channels[ch][i])));

            filter.snapToZero();
        }
    }

    template <typename Sample, size_t order>
    void expectSameAsJuce (const juce::dsp::IIR::Coefficients<Sample>& design)
    {
        juce::ScopedNoDenormals noDenormals;

        for (const auto numChannels : { 2, 1 })
        {
            SCOPED_TRACE (std::to_string (numChannels) + " channels");
            TwoChannelIir<Sample, order> ours;
            ours.setCoefficients (design);
            ours.reset();

            std::vector<juce::dsp::IIR::Filter<Sample>> theirs;

            for (int ch = 0; ch < numChannels; ++ch)
                theirs.emplace_back (new juce::dsp::IIR::Coefficients<Sample> (design));

            const auto input = testhelpers::makeSectionedNoise (numChannels, 16000, 2000, { 2.0f, 0.0f, 1.0e-7f }, 5);
            juce::AudioBuffer<float> a (input), b (input);
            juce::Random lengths (9);
            int start = 0;

            for (int block = 0; start < input.getNumSamples(); ++block)
            {
                const auto length = juce::jmin (1 + lengths.nextInt (700), input.getNumSamples() - start);

                if (block == 11)
                {
                    ours.reset();

                    for (auto& filter : theirs)
                        filter.reset();
                }

                float* ourChannels[2] = { a.getWritePointer (0, start), numChannels > 1 ? a.getWritePointer (1, start) : nullptr };
                float* theirChannels[2] = { b.getWritePointer (0, start), numChannels > 1 ? b.getWritePointer (1, start) : nullptr };
                ours.process (ourChannels, numChannels, length);
                filterWithJuce (theirs, theirChannels, numChannels, length);
                start += length;
            }

            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    ASSERT_EQ (std::memcmp (a.getReadPointer (ch, i), b.getReadPointer (ch, i), sizeof (float)), 0)
                        << "channel " << ch << ", sample " << i << ": " << a.getSample (ch, i) << " against " << b.getSample (ch, i);

            // The filter must have done something for the comparison to mean anything.
            float largestChange = 0.0f;

            for (int i = 0; i < input.getNumSamples(); ++i)
                largestChange = juce::jmax (largestChange, std::abs (a.getSample (0, i) - input.getSample (0, i)));

            EXPECT_GT (largestChange, 0.01f);
        }
    }
} // namespace

TEST (TwoChannelIir, FirstOrderLowPassInFloatGivesJucesSamples)
{
    expectSameAsJuce<float, 1> (*juce::dsp::IIR::Coefficients<float>::makeFirstOrderLowPass (48000.0, 300.0f));
}

TEST (TwoChannelIir, SecondOrderLowShelfInFloatGivesJucesSamples)
{
    expectSameAsJuce<float, 2> (*juce::dsp::IIR::Coefficients<float>::makeLowShelf (48000.0, 25.0f, 0.70710677f, 0.063f));
}

TEST (TwoChannelIir, SecondOrderHighPassInDoubleGivesJucesSamples)
{
    expectSameAsJuce<double, 2> (*juce::dsp::IIR::Coefficients<double>::makeHighPass (44100.0, 10.0));
}

TEST (TwoChannelIir, FirstOrderHighPassInDoubleGivesJucesSamples)
{
    expectSameAsJuce<double, 1> (*juce::dsp::IIR::Coefficients<double>::makeFirstOrderHighPass (96000.0, 1000.0));
}
