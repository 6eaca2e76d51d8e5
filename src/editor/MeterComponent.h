// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/FilmStripComponent.h"
#include "processor/PluginProcessor.h"

/**
    The stereo LED-bar level meter: two 15-frame strips on the peak levels of two channels,
    drawn over each other in one 156 x 274 rectangle. The picture of channel A lights a bar in the
    left half of its frames and that of channel B one in the right half, so the two bars stand
    side by side; channel B's strip lies on top.

    Each strip looks at its level every 33 ms and repaints when the lit frame changes; the meter
    itself only holds and places them. The levels belong to the processor and must outlive the meter.
*/
class MeterComponent : public juce::Component
{
public:
    /** Frames in each meter strip. */
    static constexpr size_t numFrames = 15;

    /** Builds the meter on the peak levels of two channels with the compiled-in LED-bar strips
        (meterBarStripLeft for channel A, meterBarStripRight for channel B) and starts the
        strips' timers. Message thread. */
    MeterComponent (RuvidedorAudioProcessor::Level& levelA, RuvidedorAudioProcessor::Level& levelB);

    /** Builds the meter on the peak levels of two channels, with the strip pictures for channel A
        (bar on the left) and channel B (bar on the right), and starts the strips' timers. An
        empty picture leaves its bar dark. */
    MeterComponent (RuvidedorAudioProcessor::Level& levelA,
        RuvidedorAudioProcessor::Level& levelB,
        juce::Image stripA,
        juce::Image stripB);

    ~MeterComponent() override;

    /** Places both strips at (0, 0, 156, 274), whatever the meter's own size. */
    void resized() override;

private:
    FilmStripComponent peakStripA;
    FilmStripComponent peakStripB;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};
