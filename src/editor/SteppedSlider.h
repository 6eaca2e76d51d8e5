// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A rotary slider that the keyboard moves once it has the keyboard focus (Tab brings it there;
    a click does not take the focus from where the keyboard left it).

    Up and Right raise the value by a hundredth of the knob's travel, Down and Left lower it; with
    Shift held the step is a thousandth, and Page Up and Page Down move a tenth. Steps are taken
    along the knob's travel, so a skewed range (a frequency) moves evenly to the ear, and every
    step moves the value by at least one of the slider's intervals. Each key press is one
    complete change for the host (one undo step, one automation point).
*/
class SteppedSlider : public juce::Slider
{
public:
    /** Shares of the knob's travel moved by one key press. */
    static constexpr double normalStep = 0.01;
    static constexpr double fineStep = 0.001;
    static constexpr double pageStep = 0.1;

    SteppedSlider();

    /** Moves the value for the arrow and page keys; leaves every other key to the parents. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** The value one key press moves `slider` to, for a signed share of its travel. */
    static double steppedValue (juce::Slider& slider, double shareOfTravel);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SteppedSlider)
};
