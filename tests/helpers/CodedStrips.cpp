// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/CodedStrips.h"

namespace testhelpers
{
    namespace
    {
        constexpr juce::uint8 codedBlue = 0x5a;
    }

    juce::Colour frameColour (int frame)
    {
        jassert (frame >= 0 && frame <= 255);
        // Red carries the frame number and green its complement, so frame 3 is red 3 and green
        // 252; frameAt rejects any pixel whose green is not 255 minus its red, which catches
        // blended or resampled pixels.
        return juce::Colour (static_cast<juce::uint8> (frame), static_cast<juce::uint8> (255 - frame), codedBlue);
    }

    juce::Image makeCodedStrip (int frameWidth, int frameHeight, int numFrames, juce::Rectangle<int> painted)
    {
        // The true clears the strip to transparent, so every pixel outside `painted` reads back as
        // noFrame.
        juce::Image strip (juce::Image::ARGB, frameWidth, frameHeight * numFrames, true);
        juce::Graphics g (strip);

        if (painted.isEmpty())
            painted = { 0, 0, frameWidth, frameHeight };

        for (int frame = 0; frame < numFrames; ++frame)
        {
            g.setColour (frameColour (frame));
            // Frame k occupies rows k * frameHeight up to (k + 1) * frameHeight, so the
            // frame-relative rectangle is shifted down by that many rows.
            g.fillRect (painted.translated (0, frame * frameHeight));
        }

        return strip;
    }

    int frameAt (const juce::Image& picture, int x, int y)
    {
        const auto pixel = picture.getPixelAt (x, y);

        // Alpha is checked first because a cleared pixel has no meaningful colour to decode.
        if (pixel.getAlpha() == 0)
            return noFrame;

        const auto frame = static_cast<int> (pixel.getRed());

        // Partial alpha from edge blending, a foreign blue or a mismatched green all mean
        // something other than a clean coded frame was drawn there.
        if (pixel.getAlpha() != 255 || pixel.getBlue() != codedBlue || pixel.getGreen() != 255 - frame)
            return unknownFrame;

        return frame;
    }

    juce::Image render (juce::Component& component)
    {
        juce::Image picture (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (picture);
        // The picture starts fully transparent, so any area the component leaves unpainted reads
        // back as noFrame.
        component.paintEntireComponent (g, false);
        return picture;
    }

    juce::MouseEvent mouseEventFor (juce::Component& component, int numberOfClicks)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto centre = component.getLocalBounds().getCentre().toFloat();

        // The centre serves both as the event position and as the mouse-down position, and the
        // same time stamp serves as the event time and the mouse-down time, so the event looks
        // like a press that has not moved.
        return { juce::Desktop::getInstance().getMainMouseSource(),
            centre,
            juce::ModifierKeys(),
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            now,
            centre,
            now,
            numberOfClicks,
            false };
    }
} // namespace testhelpers
