// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Synthetic film strips whose frames can be told apart in a rendered picture: every pixel of
// frame k has a colour that codes k, so reading one pixel of a snapshot tells which frame (if
// any) was drawn there.
namespace testhelpers
{
    /** frameAt's answer for a fully transparent pixel: nothing was drawn there. */
    constexpr int noFrame = -1;

    /** frameAt's answer for a pixel that is neither transparent nor a coded frame colour. */
    constexpr int unknownFrame = -2;

    /** The opaque colour that codes frame k (0 to 255). */
    juce::Colour frameColour (int frame);

    /** A strip of numFrames frames of frameWidth x frameHeight stacked vertically. Each frame is
        filled with its coded colour inside `painted` (frame coordinates; the whole frame when
        empty) and transparent elsewhere. */
    juce::Image makeCodedStrip (int frameWidth, int frameHeight, int numFrames, juce::Rectangle<int> painted = {});

    /** Which frame's colour the picture has at (x, y), or noFrame / unknownFrame. */
    int frameAt (const juce::Image& picture, int x, int y);

    /** The component and its children painted at scale 1 into a transparent ARGB picture. */
    juce::Image render (juce::Component& component);

    /** A mouse event at the centre of `component` with the given click count. */
    juce::MouseEvent mouseEventFor (juce::Component& component, int numberOfClicks = 1);
} // namespace testhelpers
