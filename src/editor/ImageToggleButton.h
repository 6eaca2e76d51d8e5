// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    An on/off switch drawn from a picture of its two states stacked vertically, each W x H/2
    (H/2 rounded down). Which half shows "on" is fixed by the subclass; the chosen half is
    stretched over the whole button. Without a picture the button draws nothing but still
    toggles when clicked, like any juce::ToggleButton.
*/
class ImageToggleButton : public juce::ToggleButton
{
public:
    /** Which half of the picture the button shows while its toggle state is on. */
    enum class OnState
    {
        upperHalf,
        lowerHalf
    };

    ImageToggleButton (const juce::String& buttonName, OnState onStateToUse);
    ~ImageToggleButton() override;

    /** Draws the half of `image` that matches the toggle state. The highlight and down flags
        are ignored. Message thread. */
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The two-state picture; empty until the owner assigns it. */
    juce::Image image;

private:
    const OnState onState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageToggleButton)
};

/** The lamp and rocker switches and the disk drive: the upper half of the picture is the lit
    state, shown while the switch is on. */
class Retrotogglebutton : public ImageToggleButton
{
public:
    explicit Retrotogglebutton (const juce::String& buttonName);
};

/** The machine keys: the lower half of the picture is the lit state, shown while the key is on. */
class Machinetogglebutton : public ImageToggleButton
{
public:
    explicit Machinetogglebutton (const juce::String& buttonName);
};
