// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws the part `source` of `image` stretched onto `destination`.

    Only the part of `source` that lies inside the picture is drawn; when nothing of it does (an
    empty picture, or a region wholly below the last frame) nothing is drawn at all. The film
    strips and picture buttons rely on this to show nothing for a missing picture. Message thread.
*/
void drawImageRegion (juce::Graphics& g,
    const juce::Image& image,
    juce::Rectangle<int> source,
    juce::Rectangle<int> destination);
