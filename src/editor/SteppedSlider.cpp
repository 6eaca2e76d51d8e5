// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SteppedSlider.h"

#include <cmath>

SteppedSlider::SteppedSlider()
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox)
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

bool SteppedSlider::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();

    // Shortcuts with Ctrl, Alt or Command belong to the host.
    if (modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown())
        return false;

    const auto code = key.getKeyCode();
    const auto arrowStep = modifiers.isShiftDown() ? fineStep : normalStep;
    double share = 0.0;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        share = arrowStep;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        share = -arrowStep;
    else if (code == juce::KeyPress::pageUpKey)
        share = pageStep;
    else if (code == juce::KeyPress::pageDownKey)
        share = -pageStep;
    else
        return false;

    // A value set outside a drag reaches the parameter as one whole gesture.
    setValue (steppedValue (*this, share), juce::sendNotificationSync);
    return true;
}

double SteppedSlider::steppedValue (juce::Slider& slider, double shareOfTravel)
{
    const auto range = slider.getRange();
    const auto interval = slider.getInterval();

    // What the slider itself does to a value it is given: onto the interval's grid, within range.
    const auto legal = [&] (double value)
    {
        if (interval > 0.0)
            value = range.getStart() + interval * std::round ((value - range.getStart()) / interval);

        return range.clipValue (value);
    };

    const auto current = slider.getValue();
    const auto place = juce::jlimit (0.0, 1.0, slider.valueToProportionOfLength (current) + shareOfTravel);
    auto target = legal (slider.proportionOfLengthToValue (place));

    // A step shorter than the interval would snap back onto the same value.
    if (std::abs (target - current) < interval * 0.5)
        target = legal (current + (shareOfTravel > 0.0 ? interval : -interval));

    return target;
}
