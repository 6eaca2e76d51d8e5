// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "machines/DcBlocker.h"
#include "machines/TapeTypeProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

/**
    The machine section of the signal chain: twelve machines (six families x two speeds), of
    which the six machine buttons select one. A change of selection cross-fades from the old to
    the new machine over a fixed time with a raised-cosine curve, whatever the block size; a
    10 Hz high-pass after the machines removes DC.

    A machine that starts running again (switched to, or the whole section restarting after it
    was idle) starts from empty audio buffers and keeps only its magnetisation, so it never plays
    audio it held from the last time it ran.

    Index of a machine: family + 6 x speed. The buttons reach indices 0, 6, 1, 7, 2 and 8.
*/
class TapeProcessor
{
public:
    /** Number of machines in the bank. */
    static constexpr int numMachines = 12;

    /** Length of the cross-fade between two machines, in seconds. */
    static constexpr double switchFadeSeconds = 0.02;

    /** How long a machine that starts from empty buffers runs unheard before it fades in, in
        seconds: the start of its response (the input appearing out of silence) settles first. */
    static constexpr double switchWarmUpSeconds = 0.005;

    /** Builds all twelve machines in index order. Message thread. */
    TapeProcessor();

    /** Prepares every machine for blocks of at most maximumBlockSize samples at sampleRate Hz
        and sizes the switch buffer. The machine selected at this moment runs from the first
        block on, without a cross-fade. Never called while audio runs. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Chooses the machines' oversampling while playing and while rendering offline (each
        0..4, factor 2^index; 1, that is 2x, for both unless told). prepare builds both in every
        machine and delays the faster to the slower one's latency, so either can run from one
        block to the next without allocating and without moving the sound in time.
        Message thread, before prepare. */
    void setOversamplingIndices (int playingIndex, int offlineIndex);

    /** Whether the host renders offline: the machines then run at the offline factor, else at
        the playing one; a change cross-fades in the running machine. Audio thread, every block
        before applyBlockSettings. */
    void setRenderingOffline (bool offline) noexcept { renderingOffline = offline; }

    /** Gives every machine its block settings (the oversampling for the current mode, 4 solver
        iterations). Audio thread, every block, whether or not the machine section is on. */
    void applyBlockSettings() noexcept;

    /** The oversampling factor the selected machine runs at now. */
    int getActiveOversamplingFactor() const noexcept { return machineTable[static_cast<size_t> (previousIndex)]->getActiveOversamplingFactor(); }

    /** Selects a machine from the six button values (A to F, 0 meaning off): the last button
        that is on wins; with none on the selection stays. Audio thread, every block. */
    void selectMachine (float a, float b, float c, float d, float e, float f) noexcept;

    /** Runs the selected machine (cross-fading from the previous one after a switch) and the DC
        blocker over a one- or two-channel buffer of at most the prepared size, in place.
        Audio thread; allocates nothing. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Tells the bank that the machine section did not run for a block: the machines stand
        still, and whichever runs next starts from empty audio buffers. Audio thread. */
    void idle() noexcept;

    /** The delay in samples that the machine section adds (the larger of the two prepared
        factors' delays, whichever runs; 0 before the first prepare). */
    int getLatencySamples() const noexcept;

    //==============================================================================
    /** Index of the machine the buttons selected. */
    int getSelectedIndex() const noexcept { return selectedIndex; }

    /** Index of the machine that the last processed block ended on (the incoming one while a
        cross-fade runs). */
    int getPreviousIndex() const noexcept { return isFading() ? incomingIndex : previousIndex; }

    /** True while a cross-fade between two machines is in progress. */
    bool isFading() const noexcept { return incomingIndex >= 0; }

    /** The machine at an index (read-only). */
    const TapeTypeProcessor& getMachine (int index) const noexcept { return *machineTable[static_cast<size_t> (index)]; }

    /** True when every machine's own impulse response is in use: after prepare. Any thread. */
    bool areImpulseResponsesLoaded() const;

private:
    /** Runs one machine over the buffer, clearing its audio buffers first when it did not run
        in the previous block. */
    void runMachine (int index, juce::AudioBuffer<float>& buffer, unsigned int& ranNow) noexcept;

    std::array<TapeTypeProcessor, numMachines> machines;
    std::array<TapeTypeProcessor*, numMachines> machineTable {};
    int selectedIndex = 0;
    int previousIndex = 0;
    int incomingIndex = -1; // the machine fading in, -1 when no cross-fade runs
    int fadePosition = 0; // samples of the cross-fade done; negative while warming up
    int fadeLength = 1;
    int warmUpLength = 0;
    unsigned int ranLastBlock = 0; // bit i set: machine i ran in the last processed block
    int playingOversamplingIndex = 1;
    int offlineOversamplingIndex = 1;
    bool renderingOffline = false;
    juce::AudioBuffer<float> switchBuffer;
    DcBlocker dcBlocker;

    JUCE_DECLARE_NON_COPYABLE (TapeProcessor)
};
