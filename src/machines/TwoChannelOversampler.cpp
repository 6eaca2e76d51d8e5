// SPDX-License-Identifier: GPL-3.0-or-later
#include "machines/TwoChannelOversampler.h"

#include <cmath>

namespace
{
    using HalfBand = TwoChannelOversampler::HalfBand;

    // Two lanes per channel: first the direct branch of each channel, then the delayed branch.
    using MonoLanes = float __attribute__ ((vector_size (8)));
    using StereoLanes = float __attribute__ ((vector_size (16)));

    /** The allpass cascades of one half-band filter over numChannels channels, both branches at
        once: `common` stages that both branches have, then, when `extra` is set, the direct
        branch's last stage. The states live in the object (registers, in a loop) between load
        and store. */
    template <typename Lanes, size_t numChannels, size_t common, bool extra>
    struct Cascade
    {
        static constexpr size_t numStages = common + (extra ? 1 : 0);

        explicit Cascade (const HalfBand& filter) noexcept
        {
            for (size_t n = 0; n < numStages; ++n)
            {
                for (size_t ch = 0; ch < numChannels; ++ch)
                {
                    // The delayed lanes of the direct branch's extra stage run with a zero
                    // coefficient; their results are never used.
                    const auto isShared = n < common;
                    alpha[n][ch] = filter.direct[n];
                    alpha[n][ch + numChannels] = isShared ? filter.delayed[n] : 0.0f;
                    state[n][ch] = filter.directState[ch][n];
                    state[n][ch + numChannels] = isShared ? filter.delayedState[ch][n] : 0.0f;
                }
            }
        }

        void store (HalfBand& filter) const noexcept
        {
            for (size_t n = 0; n < numStages; ++n)
            {
                for (size_t ch = 0; ch < numChannels; ++ch)
                {
                    filter.directState[ch][n] = state[n][ch];

                    if (n < common)
                        filter.delayedState[ch][n] = state[n][ch + numChannels];
                }
            }
        }

        /** Takes each branch's input in its lanes and returns each branch's output there. */
        Lanes run (Lanes x) noexcept
        {
            for (size_t n = 0; n < common; ++n)
                x = allpass (n, x);

            if constexpr (extra)
            {
                const auto y = allpass (common, x);

                for (size_t ch = 0; ch < numChannels; ++ch)
                    x[ch] = y[ch];
            }

            return x;
        }

        /** One first-order allpass in z^-2 per lane, in JUCE's order of operations. */
        Lanes allpass (size_t n, Lanes x) noexcept
        {
            const auto y = alpha[n] * x + state[n];
            state[n] = x - alpha[n] * y;
            return y;
        }

        Lanes alpha[numStages];
        Lanes state[numStages];
    };

    /** One 2x stage up: every input sample gives the direct branch's output and then the delayed
        branch's. */
    template <typename Lanes, size_t numChannels, size_t common, bool extra>
    void upsample (HalfBand& filter, const juce::dsp::AudioBlock<float>& input, juce::dsp::AudioBlock<float>& output) noexcept
    {
        Cascade<Lanes, numChannels, common, extra> cascade (filter);
        const float* source[numChannels];
        float* destination[numChannels];

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            source[ch] = input.getChannelPointer (ch);
            destination[ch] = output.getChannelPointer (ch);
        }

        for (size_t i = 0; i < input.getNumSamples(); ++i)
        {
            Lanes x;

            for (size_t ch = 0; ch < numChannels; ++ch)
                x[ch] = x[ch + numChannels] = source[ch][i];

            x = cascade.run (x);

            for (size_t ch = 0; ch < numChannels; ++ch)
            {
                destination[ch][2 * i] = x[ch];
                destination[ch][2 * i + 1] = x[ch + numChannels];
            }
        }

        cascade.store (filter);
    }

    /** One 2x stage down: each pair of input samples feeds the two branches, and an output sample
        is the mean of the direct branch's output and the delayed branch's previous one. */
    template <typename Lanes, size_t numChannels, size_t common, bool extra>
    void downsample (HalfBand& filter,
        std::array<float, TwoChannelOversampler::maxChannels>& delay,
        const juce::dsp::AudioBlock<float>& input,
        juce::dsp::AudioBlock<float>& output) noexcept
    {
        Cascade<Lanes, numChannels, common, extra> cascade (filter);
        const float* source[numChannels];
        float* destination[numChannels];
        float previous[numChannels];

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            source[ch] = input.getChannelPointer (ch);
            destination[ch] = output.getChannelPointer (ch);
            previous[ch] = delay[ch];
        }

        for (size_t i = 0; i < output.getNumSamples(); ++i)
        {
            Lanes x;

            for (size_t ch = 0; ch < numChannels; ++ch)
            {
                x[ch] = source[ch][2 * i];
                x[ch + numChannels] = source[ch][2 * i + 1];
            }

            x = cascade.run (x);

            for (size_t ch = 0; ch < numChannels; ++ch)
            {
                destination[ch][i] = (previous[ch] + x[ch]) * 0.5f;
                previous[ch] = x[ch + numChannels];
            }
        }

        for (size_t ch = 0; ch < numChannels; ++ch)
            delay[ch] = previous[ch];

        cascade.store (filter);
    }

    /** Runs a stage's filter with the cascade compiled for its number of allpass stages. */
    template <bool goingUp, typename Lanes, size_t numChannels>
    void runHalfBand (HalfBand& filter,
        std::array<float, TwoChannelOversampler::maxChannels>& delay,
        const juce::dsp::AudioBlock<float>& input,
        juce::dsp::AudioBlock<float>& output) noexcept
    {
        const auto run = [&] (auto common, auto extra)
        {
            if constexpr (goingUp)
            {
                juce::ignoreUnused (delay);
                upsample<Lanes, numChannels, decltype (common)::value, decltype (extra)::value> (filter, input, output);
            }
            else
            {
                downsample<Lanes, numChannels, decltype (common)::value, decltype (extra)::value> (filter, delay, input, output);
            }
        };

        using std::integral_constant;
        const auto hasExtra = filter.numDirect > filter.numDelayed;

        switch (filter.numDelayed)
        {
            case 0:
                run (integral_constant<size_t, 0>(), std::true_type());
                break;
            case 1:
                hasExtra ? run (integral_constant<size_t, 1>(), std::true_type()) : run (integral_constant<size_t, 1>(), std::false_type());
                break;
            case 2:
                hasExtra ? run (integral_constant<size_t, 2>(), std::true_type()) : run (integral_constant<size_t, 2>(), std::false_type());
                break;
            case 3:
                hasExtra ? run (integral_constant<size_t, 3>(), std::true_type()) : run (integral_constant<size_t, 3>(), std::false_type());
                break;
            default:
                run (integral_constant<size_t, 4>(), std::false_type());
                break;
        }
    }

    template <bool goingUp>
    void runHalfBand (HalfBand& filter,
        std::array<float, TwoChannelOversampler::maxChannels>& delay,
        const juce::dsp::AudioBlock<float>& input,
        juce::dsp::AudioBlock<float>& output) noexcept
    {
        if (input.getNumChannels() >= 2)
            runHalfBand<goingUp, StereoLanes, 2> (filter, delay, input, output);
        else
            runHalfBand<goingUp, MonoLanes, 1> (filter, delay, input, output);
    }

    /** The allpass coefficients of JUCE's half-band design, in the order JUCE's 2x stage applies
        them. The delayed branch starts with a one-sample delay, which the interleaving of the two
        branches provides, so its first element is skipped. */
    HalfBand designHalfBand (float normalisedTransitionWidth, float stopbandAmplitudedB)
    {
        const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (normalisedTransitionWidth,
            stopbandAmplitudedB);
        HalfBand filter;
        filter.numDirect = structure.directPath.size();
        filter.numDelayed = structure.delayedPath.size() - 1;
        jassert (filter.numDirect <= HalfBand::maxStagesPerBranch);
        jassert (filter.numDirect == filter.numDelayed || filter.numDirect == filter.numDelayed + 1);

        for (int i = 0; i < filter.numDirect; ++i)
            filter.direct[static_cast<size_t> (i)] = structure.directPath.getObjectPointer (i)->coefficients[0];

        for (int i = 0; i < filter.numDelayed; ++i)
            filter.delayed[static_cast<size_t> (i)] = structure.delayedPath.getObjectPointer (i + 1)->coefficients[0];

        return filter;
    }
} // namespace

//==============================================================================
void TwoChannelOversampler::HalfBand::clear() noexcept
{
    for (auto* states : { &directState, &delayedState })
        for (auto& channel : *states)
            channel.fill (0.0f);
}

void TwoChannelOversampler::HalfBand::snapStatesToZero() noexcept
{
    for (auto* states : { &directState, &delayedState })
        for (auto& channel : *states)
            for (auto& value : channel)
                juce::dsp::util::snapToZero (value);
}

juce::dsp::AudioBlock<float> TwoChannelOversampler::Stage::samples (size_t numChannels, size_t numSamples) noexcept
{
    return juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, numChannels).getSubBlock (0, numSamples);
}

//==============================================================================
TwoChannelOversampler::TwoChannelOversampler (int numStages)
{
    jassert (juce::isPositiveAndBelow (numStages, 5));
    stages.resize (static_cast<size_t> (juce::jlimit (0, 4, numStages)));

    // JUCE's stage designs at maximum quality: the first stage, whose transition band lies
    // nearest the audio band, is the steepest; later ones reject more.
    for (size_t n = 0; n < stages.size(); ++n)
    {
        const auto widthScale = n == 0 ? 0.5f : 1.0f;
        stages[n].up = designHalfBand (0.10f * widthScale, -90.0f + 10.0f * static_cast<float> (n));
        stages[n].down = designHalfBand (0.12f * widthScale, -75.0f + 10.0f * static_cast<float> (n));
    }

    // The filters' delay is taken from JUCE's own oversampler for the same designs (it measures
    // their phase at a very low frequency); the fractional delay rounds it up as JUCE does.
    const juce::dsp::Oversampling<float> reference (maxChannels,
        stages.size(),
        juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
        true,
        false);
    filterLatency = reference.getLatencyInSamples();
    fractionalDelay = 1.0f - (filterLatency - std::floor (filterLatency));

    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;

    // JUCE's first-order Thiran interpolation keeps a fraction of at least 0.618 and moves the
    // rest into whole samples; for a delay below two samples nothing whole is left. (A delay of 0
    // is no delay at all: processSamplesDown then skips it.)
    auto whole = static_cast<int> (std::floor (fractionalDelay));
    auto fraction = fractionalDelay - static_cast<float> (whole);

    if (fraction < 0.618f && whole >= 1)
    {
        fraction += 1.0f;
        --whole;
    }

    jassert (whole == 0);
    thiranAlpha = (1.0f - fraction) / (1.0f + fraction);
}

void TwoChannelOversampler::initProcessing (int maximumBlockSize)
{
    auto numSamples = juce::jmax (1, maximumBlockSize);

    for (auto& stage : stages)
    {
        numSamples *= 2;
        stage.buffer.setSize (maxChannels, numSamples, false, false, true);
    }

    reset();
}

void TwoChannelOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        stage.up.clear();
        stage.down.clear();
        stage.downDelay.fill (0.0f);
        stage.buffer.clear();
    }

    thiranInput.fill (0.0f);
    thiranOutput.fill (0.0f);
}

juce::dsp::AudioBlock<float> TwoChannelOversampler::processSamplesUp (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numChannels = juce::jmin (block.getNumChannels(), static_cast<size_t> (maxChannels));
    auto input = block.getSubsetChannelBlock (0, numChannels);

    for (auto& stage : stages)
    {
        jassert (input.getNumSamples() * 2 <= static_cast<size_t> (stage.buffer.getNumSamples()));
        auto output = stage.samples (numChannels, input.getNumSamples() * 2);
        runHalfBand<true> (stage.up, stage.downDelay, input, output);
        stage.up.snapStatesToZero();
        input = output;
    }

    return input;
}

void TwoChannelOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& block) noexcept
{
    if (stages.empty())
        return;

    const auto numChannels = juce::jmin (block.getNumChannels(), static_cast<size_t> (maxChannels));
    auto output = block.getSubsetChannelBlock (0, numChannels);

    for (auto n = stages.size(); n-- > 0;)
    {
        auto& stage = stages[n];
        const auto numSamples = block.getNumSamples() << n;
        auto destination = n > 0 ? stages[n - 1].samples (numChannels, numSamples) : output;
        runHalfBand<false> (stage.down, stage.downDelay, stage.samples (numChannels, 2 * numSamples), destination);
        stage.down.snapStatesToZero();
    }

    if (fractionalDelay > 0.0f)
        delayByFraction (output);
}

void TwoChannelOversampler::delayByFraction (juce::dsp::AudioBlock<float>& block) noexcept
{
    if (block.getNumChannels() >= 2)
        delayByFraction<2> (block);
    else
        delayByFraction<1> (block);
}

template <size_t numChannels>
void TwoChannelOversampler::delayByFraction (juce::dsp::AudioBlock<float>& block) noexcept
{
    // JUCE's Thiran delay line per channel, the channels side by side in one loop.
    float* samples[numChannels];
    float previousInput[numChannels], previousOutput[numChannels];

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        samples[ch] = block.getChannelPointer (ch);
        previousInput[ch] = thiranInput[ch];
        previousOutput[ch] = thiranOutput[ch];
    }

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            const auto x = samples[ch][i];
            const auto y = previousInput[ch] + thiranAlpha * (x - previousOutput[ch]);
            samples[ch][i] = y;
            previousInput[ch] = x;
            previousOutput[ch] = y;
        }
    }

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        thiranInput[ch] = previousInput[ch];
        thiranOutput[ch] = previousOutput[ch];
    }
}
