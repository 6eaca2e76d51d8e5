// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "machines/HysteresisProcessing.h"
#include "machines/PartitionedConvolution.h"
#include "machines/TwoChannelIir.h"
#include "machines/TwoChannelOversampler.h"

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

    /** Asks for the oversampler of factor 2^index (0..4). prepare() builds only the one asked
        for; the running machine keeps the prepared one until the next prepare, so this never
        allocates. Audio thread, every block; the machine bank also calls it before prepare. */
    void setOversampling (int index) noexcept;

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

    /** The pure delay in samples at the host rate that the prepared oversampler adds, rounded
        to whole samples (0 before the first prepare). */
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
    void runHysteresis (juce::dsp::AudioBlock<float>& block, int numChannels) noexcept;
    void releaseRestartLevel (juce::dsp::AudioBlock<float>& block, int numChannels) noexcept;

    std::array<HysteresisProcessing, 2> hysteresis;
    std::array<std::unique_ptr<TwoChannelOversampler>, 5> oversamplers;
    float hostSampleRate = 44100.0f;
    int oversamplingFactor = 2;
    int oversamplingIndex = 1; // the factor asked for; the machine bank always runs 2x
    int preparedOversamplingIndex = 1;
    int appliedOversamplingIndex = 1;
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
