// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/**
    The machines' oversampling: 2^n times (n = 0..4) for one or two channels, through cascaded
    2x stages of half-band polyphase allpass filters, with a fractional delay at the end that
    rounds the total delay up to whole host samples.

    The sound is exactly that of juce::dsp::Oversampling<float> built with
    filterHalfBandPolyphaseIIR, maximum quality and integer latency: the same filter designs, the
    same coefficients and the same arithmetic in the same order, sample for sample, so the two
    give bit-identical output. It is cheaper because a stage filters both channels and both
    polyphase branches together, in the lanes of one vector, with the filter states kept in
    registers over a whole block.

    Only the first channel is filtered when a block has one channel; the second keeps its state.
*/
class TwoChannelOversampler
{
public:
    /** Number of channels the oversampler keeps state for. */
    static constexpr int maxChannels = 2;

    /** Designs the filters of 2^numStages times oversampling (numStages 0..4). Allocates;
        never on the audio thread. */
    explicit TwoChannelOversampler (int numStages);

    /** Allocates the stages' buffers for blocks of up to maximumBlockSize host samples and clears
        every state. Never on the audio thread. */
    void initProcessing (int maximumBlockSize);

    /** Clears every filter state and buffer. Audio thread; allocates nothing. */
    void reset() noexcept;

    /** The oversampling factor, 2^numStages. */
    int getFactor() const noexcept { return 1 << static_cast<int> (stages.size()); }

    /** The delay at the host rate in samples: a whole number, the filters' own delay plus the
        fractional delay that rounds it up. */
    float getLatencyInSamples() const noexcept { return filterLatency + fractionalDelay; }

    /** Upsamples the block's first one or two channels and returns the oversampled signal, which
        stays valid until the next call. Without stages that is the block itself.
        Audio thread; allocates nothing. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Downsamples the signal returned by the last processSamplesUp into the block, which must
        have the same channels and length as the one given there. Audio thread. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& block) noexcept;

    /** The allpass filters of one polyphase half-band filter: the coefficients of the direct
        branch and those of the branch one sample later, in the order they are applied, and each
        one's state per channel. The direct branch has as many stages as the delayed one or one
        more. */
    struct HalfBand
    {
        static constexpr int maxStagesPerBranch = 4;

        std::array<float, maxStagesPerBranch> direct {}, delayed {};
        int numDirect = 0, numDelayed = 0;

        // [channel][stage]
        std::array<std::array<float, maxStagesPerBranch>, maxChannels> directState {}, delayedState {};

        void clear() noexcept;
        void snapStatesToZero() noexcept;
    };

private:
    struct Stage
    {
        HalfBand up, down;
        std::array<float, maxChannels> downDelay {}; // the delayed branch's last output per channel
        juce::AudioBuffer<float> buffer; // this stage's output going up, its input coming down

        juce::dsp::AudioBlock<float> samples (size_t numChannels, size_t numSamples) noexcept;
    };

    void delayByFraction (juce::dsp::AudioBlock<float>& block) noexcept;

    template <size_t numChannels>
    void delayByFraction (juce::dsp::AudioBlock<float>& block) noexcept;

    std::vector<Stage> stages;
    float filterLatency = 0.0f;
    float fractionalDelay = 0.0f;
    float thiranAlpha = 0.0f; // the first-order allpass that delays by fractionalDelay
    std::array<float, maxChannels> thiranInput {}, thiranOutput {};

    JUCE_DECLARE_NON_COPYABLE (TwoChannelOversampler)
};
