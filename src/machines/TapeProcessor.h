#pragma once

#include "machines/DcBlocker.h"
#include "machines/TapeTypeProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

/**
    The machine section of the signal chain: twelve machines (six families x two speeds), of
    which the six machine buttons select one. A change of selection cross-fades from the old to
    the new machine over one block; a 10 Hz high-pass after the machines removes DC.

    Index of a machine: family + 6 x speed. The buttons reach indices 0, 6, 1, 7, 2 and 8.
*/
class TapeProcessor
{
public:
    /** Number of machines in the bank. */
    static constexpr int numMachines = 12;

    /** Builds all twelve machines in index order. Message thread. */
    TapeProcessor();

    /** Prepares every machine for blocks of at most maximumBlockSize samples at sampleRate Hz
        and sizes the switch buffer. The first block after a prepare never cross-fades.
        Never called while audio runs. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Gives every machine its block settings (2x oversampling, 4 solver iterations).
        Audio thread, every block, whether or not the machine section is on. */
    void applyBlockSettings() noexcept;

    /** Selects a machine from the six button values (A to F, 0 meaning off): the last button
        that is on wins; with none on the selection stays. Audio thread, every block. */
    void selectMachine (float a, float b, float c, float d, float e, float f) noexcept;

    /** Runs the selected machine (cross-fading from the previous one on a switch) and the DC
        blocker over a one- or two-channel buffer of at most the prepared size, in place.
        Audio thread; allocates nothing. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    //==============================================================================
    /** Index of the machine the buttons selected. */
    int getSelectedIndex() const noexcept { return selectedIndex; }

    /** Index of the machine that produced the last processed block. */
    int getPreviousIndex() const noexcept { return previousIndex; }

    /** The machine at an index (read-only). */
    const TapeTypeProcessor& getMachine (int index) const noexcept { return *machineTable[static_cast<size_t> (index)]; }

    /** True when every machine's own impulse response is in use: after prepare. Any thread. */
    bool areImpulseResponsesLoaded() const;

private:
    std::array<TapeTypeProcessor, numMachines> machines;
    std::array<TapeTypeProcessor*, numMachines> machineTable {};
    int selectedIndex = 0;
    int previousIndex = 0;
    juce::AudioBuffer<float> switchBuffer;
    DcBlocker dcBlocker;

    JUCE_DECLARE_NON_COPYABLE (TapeProcessor)
};
