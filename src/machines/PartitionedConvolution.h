// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "machines/ConvolutionKernels.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

/**
    Zero-latency convolution of up to two audio channels with an impulse response, cheap at any
    host block size.

    The response is cut into partitions that grow with their distance from its start:

    - the first 64 taps are convolved directly, sample by sample, so the output has no latency;
    - the rest is split into levels of uniform partitions of 64, 512 and 4096 samples. A level of
      partition size B starts at least B samples into the response, so its contribution to an
      output sample is only needed once a whole block of B input samples has arrived: the level
      transforms each completed input block once (FFT of size 2B), multiplies it with every
      partition's spectrum (a frequency-domain delay line) and adds the result to an output
      accumulator ahead of the read position. A level is only opened when the response is long
      enough to make its larger transforms pay off.

    Every output sample is computed in the same order whatever the length of the calls, so the
    output does not depend on how the host cuts the audio into blocks (bit for bit).

    The transforms are single-precision FFTW plans made at prepare time with FFTW_ESTIMATE (the
    same plans on every run, so renders are repeatable) and executed on buffers allocated at
    prepare time; FFTW's planner is not thread-safe, so planning is serialised across all
    instances. process() never allocates, locks or plans.

    Without a response (or before prepare) the convolution passes the audio through unchanged.
*/
class PartitionedConvolution
{
public:
    /** Number of audio channels the convolution keeps history for. */
    static constexpr int maxChannels = 2;

    /** Number of leading taps convolved directly. */
    static constexpr int directTaps = 64;

    PartitionedConvolution();
    ~PartitionedConvolution();

    /** Takes a response of one or two channels (at the rate the audio will run at) and allocates
        and clears everything process() needs. Audio channel c is convolved with response channel
        c, or with channel 0 when the response has one channel. An empty buffer means a single
        unit impulse. Never called while process() runs. */
    void prepare (const juce::AudioBuffer<float>& response);

    /** Clears the history of both channels (input, partial sums and pending tail), so the next
        output only depends on the next input. Allocates nothing. */
    void reset() noexcept;

    /** Convolves one channel (0 or 1) of audio in place. Audio thread; allocates nothing. The
        channels keep separate histories: a channel that is not processed stays as it was. */
    void process (int channel, float* samples, int numSamples) noexcept;

    /** Convolves the first maxChannels channels of a block in place. Audio thread. */
    void process (juce::dsp::AudioBlock<float>& block) noexcept;

    /** Length in samples of the response in use (1 before prepare or without a response). */
    int getResponseLength() const noexcept { return responseLength; }

    /** Number of channels of the response in use. */
    int getNumResponseChannels() const noexcept { return numResponseChannels; }

    /** Partition sizes of the levels in use, shortest first (empty when only the direct taps
        are needed). */
    std::vector<int> getPartitionSizes() const;

    /** Heap bytes held for the response and the channels' history. */
    size_t getAllocatedBytes() const noexcept;

private:
    struct Level;
    struct ChannelState;

    void releaseAll();
    void runLevel (size_t levelIndex, ChannelState& state, int channel) noexcept;
    void processChunk (int channel, float* samples, int numSamples) noexcept;

    std::vector<std::unique_ptr<Level>> levels;
    std::array<std::unique_ptr<ChannelState>, maxChannels> channels;
    std::array<std::vector<float>, maxChannels> directResponse;
    int numDirectTaps = 1;
    int responseLength = 1;
    int numResponseChannels = 1;
    int inputRingSize = directTaps;
    int outputRingSize = directTaps;
    const ConvolutionKernels::Loops* loops = nullptr; // the inner loops' build for this processor

    JUCE_DECLARE_NON_COPYABLE (PartitionedConvolution)
};
