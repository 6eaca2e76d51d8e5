// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "machines/HysteresisProcessing.h"
#include "machines/PartitionedConvolution.h"
#include "machines/TwoChannelIir.h"
#include "machines/TwoChannelOversampler.h"
#include "processor/LatencyDelay.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

/** The machine families. 0 to 2 have their own settings and impulse response; 3 to 5 share a
    neutral fallback setting and no button selects them. */
enum class TapeType
{
    type0 = 0,
    type1,
    type2,
    type3,
    type4,
    type5
};

/** The two tape speeds of every machine family. */
enum class TapeSpeed
{
    speed0 = 0,
    speed1
};

/**
    One machine: a machine family running at one speed.

    Chain: input trim -> 2x oversampled magnetic hysteresis (one model per channel) -> 25 Hz
    low shelf (-24 dB) -> convolution with the machine's impulse response -> output trim.

    The object is fixed in memory once built (the machine bank keeps pointers to it).
*/
class TapeTypeProcessor
{
public:
    /** Builds the machine from its settings row. Message thread. */
    TapeTypeProcessor (TapeType type, TapeSpeed speed);

    /** Allocates and resets everything the audio path needs for blocks of at most
        maximumBlockSize samples at sampleRate Hz, including the machine's impulse response,
        decoded and resampled to sampleRate here. The hysteresis history is kept.
        Called before any process(), never while audio runs. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Processes a one- or two-channel buffer of at most the prepared size in place.
        Audio thread; allocates nothing. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Length of the cross-fade from one oversampling factor to another, in seconds. */
    static constexpr double factorFadeSeconds = 0.02;

    /** How long the incoming factor runs unheard before its cross-fade starts, in seconds: its
        filters start empty and settle first. */
    static constexpr double factorWarmUpSeconds = 0.005;

    /** Asks for the oversampler of factor 2^index (0..4). prepare() builds the one asked for and
        the alternative (see setAlternativeOversampling). A prepared factor asked for while the
        machine runs takes over through a short cross-fade at the next block; any other factor
        waits for the next prepare, so this never allocates. Audio thread, every block; the
        machine bank also calls it before prepare. */
    void setOversampling (int index) noexcept;

    /** Names a second factor (index 0..4, or -1 for none) that prepare() builds besides the one
        asked for, so that the machine can move between the two while it runs. Both are delayed to
        the larger of their two delays, so the machine's latency is the same at either.
        Message thread, before prepare. */
    void setAlternativeOversampling (int index) noexcept;

    /** The oversampling factor the machine runs at now (the incoming one while a change of
        factor cross-fades). */
    int getActiveOversamplingFactor() const noexcept { return 1 << activeIndex; }

    /** True while a change of oversampling factor cross-fades. */
    bool isChangingOversampling() const noexcept { return outgoingIndex >= 0; }

    /** Selects the Newton-Raphson solver with this many iterations on both channels.
        Audio thread, every block. */
    void setSolver (int iterations) noexcept;

    /** Clears every audio buffer of the machine (oversampling filters, low shelf, convolution
        history) so that it starts again from silence. The hysteresis keeps its magnetisation: that
        is the tape's memory, not audio. Audio thread; allocates nothing.

        The magnetisation left by earlier audio is a constant the filters after the hysteresis
        would meet as a sudden step when they restart empty. That level is taken off the
        hysteresis output and let go over a fraction of a second, a change far below the shelf
        and the responses' low cut, so the machine restarts silently. */
    void reset() noexcept;

    /** The pure delay in samples at the host rate that the prepared oversampling adds, whole
        samples: the larger of the two prepared factors' delays (0 before the first prepare). */
    int getOversamplingLatency() const noexcept;

    //==============================================================================
    /** The hysteresis model of channel 0 or 1 (read-only). */
    const HysteresisProcessing& getHysteresis (int channel) const noexcept { return hysteresis[static_cast<size_t> (channel)]; }

    /** Linear gain before the hysteresis. */
    float getInputGain() const noexcept { return inputGain; }

    /** Linear gain at the end of the chain. */
    float getOutputGain() const noexcept { return outputGain; }

    /** The coefficients of the 25 Hz low shelf (valid after prepare). */
    const juce::dsp::IIR::Coefficients<float>& getLowShelfCoefficients() const noexcept
    {
        return lowShelfCoefficients;
    }

    /** Whether this machine convolves with an impulse response of its own. */
    bool hasImpulseResponse() const noexcept { return hasResponse; }

    /** Length in samples, at the prepared rate, of the response the convolution uses (1 for
        machines without a response of their own, and before prepare). */
    int getImpulseResponseSize() const noexcept { return convolution.getResponseLength(); }

    /** Whether this machine's own response is in use: true after prepare, and always for
        machines without one. */
    bool isImpulseResponseLoaded() const noexcept { return ! hasResponse || responseLoaded; }

    /** The response this machine convolves with at a host rate: its embedded file decoded, its
        channels chosen and trimmed as the machine reads it, and resampled to sampleRate. Empty
        for machines without a response. Allocates; never on the audio thread. */
    static juce::AudioBuffer<float> loadImpulseResponse (TapeType type, TapeSpeed speed, double sampleRate);

private:
    using HysteresisPair = std::array<HysteresisProcessing, 2>;

    bool isPrepared (int index) const noexcept;
    void setModelRate (HysteresisPair& models, int index) noexcept;
    void runOversampled (int index, HysteresisPair& models, std::array<double, 2>& level, juce::dsp::AudioBlock<float>& block, int numChannels) noexcept;
    void crossFadeFactors (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    static void runHysteresis (HysteresisPair& models, juce::dsp::AudioBlock<float>& block, int numChannels) noexcept;
    void releaseRestartLevel (std::array<double, 2>& level, int index, juce::dsp::AudioBlock<float>& block, int numChannels) const noexcept;

    HysteresisPair hysteresis;
    HysteresisPair outgoingHysteresis; // the models of the factor fading out
    std::array<std::unique_ptr<TwoChannelOversampler>, 5> oversamplers;
    // Each prepared factor's output delayed to the latency of the slower of the two prepared.
    std::array<LatencyDelay, 5> alignments;
    juce::AudioBuffer<float> fadeBuffer; // the outgoing factor's signal while a change fades
    float hostSampleRate = 44100.0f;
    int oversamplingIndex = 1; // the factor asked for
    int alternativeIndex = -1; // the second factor prepare builds, -1 for none
    int activeIndex = 1; // the factor running (the incoming one while a change fades)
    int outgoingIndex = -1; // the factor fading out, -1 when no change fades
    int alignedLatency = 0;
    int fadePosition = 0;
    int fadeLength = 1;
    int warmUpLength = 0;
    juce::dsp::IIR::Coefficients<float> lowShelfCoefficients;
    TwoChannelIir<float, 2> lowShelf;
    PartitionedConvolution convolution;
    float inputGain = 1.0f;
    float outputGain = 1.0f;
    float lowShelfFrequency = 25.0f;
    float lowShelfGain = juce::Decibels::decibelsToGain (-24.0f);
    TapeType machineType;
    TapeSpeed machineSpeed;
    bool hasResponse = false;
    std::array<double, 2> restartLevel {}; // magnetisation taken off the output after a reset
    bool responseLoaded = false;

    JUCE_DECLARE_NON_COPYABLE (TapeTypeProcessor)
};
