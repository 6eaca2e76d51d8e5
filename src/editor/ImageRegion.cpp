// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ImageRegion.h"

void drawImageRegion (juce::Graphics& g,
    const juce::Image& image,
    juce::Rectangle<int> source,
    juce::Rectangle<int> destination)
{
    if (! image.isValid() || destination.isEmpty())
        return;

    // drawImage would stretch a clipped-away region to an infinite scale; check it here.
    if (source.getIntersection (image.getBounds()).isEmpty())
        return;

    g.drawImage (image,
        destination.getX(),
        destination.getY(),
        destination.getWidth(),
        destination.getHeight(),
        source.getX(),
        source.getY(),
        source.getWidth(),
        source.getHeight());
}
