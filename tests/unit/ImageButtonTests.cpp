// SPDX-License-Identifier: GPL-3.0-or-later
// The picture buttons: which half of a two-state picture a switch shows, and the push button
// that vanishes while held down.
#include "editor/DuverAdirazoSimpleButton.h"
#include "editor/ImageToggleButton.h"
#include "helpers/CodedStrips.h"

#include <gtest/gtest.h>

using testhelpers::frameAt;
using testhelpers::makeCodedStrip;
using testhelpers::noFrame;

namespace
{
    constexpr int upperHalf = 0, lowerHalf = 1;

    /** The frame shown at the button's centre and at its corners, which must agree. */
    int frameShownBy (juce::Button& button)
    {
        const auto picture = testhelpers::render (button);
        const auto centre = frameAt (picture, button.getWidth() / 2, button.getHeight() / 2);
        EXPECT_EQ (frameAt (picture, 1, 1), centre);
        EXPECT_EQ (frameAt (picture, button.getWidth() - 2, button.getHeight() - 2), centre);
        return centre;
    }
} // namespace

TEST (ToggleButtons, ShowTheHalfThatMatchesTheirState)
{
    // A 137 x 234 picture of two 117-row states stretched over a 137 x 137 button, like the
    // power switch.
    Retrotogglebutton retro ("poweR Button");
    Machinetogglebutton machine ("typeA Button");

    for (auto* button : std::initializer_list<ImageToggleButton*> { &retro, &machine })
    {
        button->image = makeCodedStrip (137, 117, 2);
        button->setBounds (0, 0, 137, 137);
    }

    const struct
    {
        ImageToggleButton& button;
        bool on;
        int expectedHalf;
    } cases[] = {
        { retro, true, upperHalf },
        { retro, false, lowerHalf },
        { machine, true, lowerHalf },
        { machine, false, upperHalf },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button.getName() + (c.on ? " on" : " off"));
        c.button.setToggleState (c.on, juce::dontSendNotification);
        EXPECT_EQ (frameShownBy (c.button), c.expectedHalf);

        // Hovering and pressing change nothing for a switch.
        c.button.setState (juce::Button::buttonDown);
        EXPECT_EQ (frameShownBy (c.button), c.expectedHalf);
        c.button.setState (juce::Button::buttonNormal);
    }
}

TEST (ToggleButtons, UseTheRoundedDownHalfOfAnOddPicture)
{
    // Seven rows: halves of three rows, rows 0-2 and 3-5; the last row is never shown.
    auto picture = makeCodedStrip (4, 3, 2);
    juce::Image odd (juce::Image::ARGB, 4, 7, true);
    {
        juce::Graphics g (odd);
        g.drawImageAt (picture, 0, 0);
        g.setColour (testhelpers::frameColour (9));
        g.fillRect (0, 6, 4, 1);
    }

    Retrotogglebutton button ("lpf Button");
    button.image = odd;
    button.setBounds (0, 0, 40, 30);

    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (frameShownBy (button), lowerHalf);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (frameShownBy (button), upperHalf);
}

TEST (PushButton, ShowsItsPictureUnlessHeldDown)
{
    DuverAdirazoSimpleButton button ("Save Button");
    button.image = makeCodedStrip (20, 25, 1);
    button.setBounds (0, 0, 44, 44);

    const struct
    {
        juce::Button::ButtonState state;
        int expectedFrame;
    } cases[] = {
        { juce::Button::buttonNormal, 0 },
        { juce::Button::buttonOver, 0 },
        { juce::Button::buttonDown, noFrame },
    };

    for (const auto& c : cases)
    {
        button.setState (c.state);
        EXPECT_EQ (frameShownBy (button), c.expectedFrame) << c.state;
    }
}

TEST (PictureButtons, DrawNothingWithoutAPicture)
{
    Retrotogglebutton retro ("disk Button");
    Machinetogglebutton machine ("typeB Button");
    DuverAdirazoSimpleButton push ("Delete Button");

    for (auto* button : std::initializer_list<juce::Button*> { &retro, &machine, &push })
    {
        SCOPED_TRACE (button->getName());
        button->setBounds (0, 0, 30, 30);

        for (const auto on : { false, true })
        {
            button->setToggleState (on, juce::dontSendNotification);
            EXPECT_EQ (frameShownBy (*button), noFrame);
        }
    }
}
