// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ImageToggleButton.h"

#include "editor/ImageRegion.h"

// Shows the upper half when the toggle state matches whether "on" is the upper half. For example,
// a Machinetogglebutton that is off compares false with false and shows the upper half.
ImageToggleButton::ImageToggleButton (const juce::String& buttonName, OnState onStateToUse)
    : juce::ToggleButton (buttonName)
    , onState (onStateToUse)
{
}

ImageToggleButton::~ImageToggleButton() = default;

void ImageToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto halfHeight = image.getHeight() / 2;
    const auto showUpperHalf = getToggleState() == (onState == OnState::upperHalf);
    // With an odd picture height such as 41, halfHeight is 20 and the last row is never drawn. A
    // missing picture has height 0, so drawImageRegion draws nothing.
    const juce::Rectangle<int> source (0, showUpperHalf ? 0 : halfHeight, image.getWidth(), halfHeight);

    drawImageRegion (g, image, source, getLocalBounds());
}

Retrotogglebutton::Retrotogglebutton (const juce::String& buttonName)
    : ImageToggleButton (buttonName, OnState::upperHalf)
{
}

Machinetogglebutton::Machinetogglebutton (const juce::String& buttonName)
    : ImageToggleButton (buttonName, OnState::lowerHalf)
{
}
