// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A push button drawn from one picture: the picture, stretched over the button, while the
    button is up (hovering changes nothing), and nothing while it is held down, so that the
    pressed look painted on the background shows through. Without a picture it draws nothing and
    still reacts to clicks.
*/
class DuverAdirazoSimpleButton : public juce::Button
{
public:
    explicit DuverAdirazoSimpleButton (const juce::String& buttonName);
    ~DuverAdirazoSimpleButton() override;

    /** Draws the picture unless the button is held down. Message thread. */
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The button's picture; empty until the owner assigns it. */
    juce::Image image;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DuverAdirazoSimpleButton)
};
