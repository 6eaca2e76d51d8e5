// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/DuverAdirazoSimpleButton.h"

#include "editor/ImageRegion.h"

DuverAdirazoSimpleButton::DuverAdirazoSimpleButton (const juce::String& buttonName)
    : juce::Button (buttonName)
{
}

DuverAdirazoSimpleButton::~DuverAdirazoSimpleButton() = default;

void DuverAdirazoSimpleButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    // While held down the source lies wholly below the picture, which draws nothing.
    const auto picture = image.getBounds();
    const auto source = shouldDrawButtonAsDown ? picture.translated (0, picture.getHeight()) : picture;

    drawImageRegion (g, image, source, getLocalBounds());
}
