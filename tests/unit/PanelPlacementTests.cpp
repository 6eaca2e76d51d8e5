// SPDX-License-Identifier: GPL-3.0-or-later
// Where the panel sits in a window of any size, and the size a window opens at on screens of
// several sizes.
#include "editor/ControlTable.h"
#include "editor/PanelPlacement.h"

#include <gtest/gtest.h>

namespace
{
    constexpr float baseWidth = ControlTable::baseWidth;
    constexpr float baseHeight = ControlTable::baseHeight;
} // namespace

// Whatever the window, the whole panel shows at one scale, as large as fits, centred: on the
// panel's shape it fills the window; off it, a border of equal width on two opposite sides.
TEST (PanelPlacement, ShowsTheWholePanelAtTheLargestScaleThatFitsCentred)
{
    const struct
    {
        int width, height;
        bool fillsTheWidth; // otherwise the height
    } cases[] = {
        { 1300, 1100, true }, // taller than the panel: border above and below
        { 1400, 1105, false }, // wider: border left and right
        { 957, 700, false },
        { 957, 761, true },
        { 478, 380, true },
        { 1914, 1522, true },
        { 1435, 1141, true },
        { 3000, 600, false },
        { 500, 3000, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        const auto placement = PanelPlacement::place (c.width, c.height);
        const auto panel = placement.panelArea();
        const juce::Rectangle<float> window (0.0f, 0.0f, static_cast<float> (c.width), static_cast<float> (c.height));

        // Uniform: the panel keeps its shape.
        EXPECT_NEAR (panel.getWidth() / panel.getHeight(), baseWidth / baseHeight, 1.0e-4);

        // Whole: nothing beyond the window, but for the last fraction of a pixel of rounding.
        EXPECT_GE (panel.getX(), 0.0f);
        EXPECT_GE (panel.getY(), 0.0f);
        EXPECT_LT (panel.getRight(), window.getRight() + 1.0f);
        EXPECT_LT (panel.getBottom(), window.getBottom() + 1.0f);

        // Largest: it touches the window on one pair of sides.
        if (c.fillsTheWidth)
            EXPECT_NEAR (panel.getWidth(), window.getWidth(), 1.0e-3);
        else
            EXPECT_NEAR (panel.getHeight(), window.getHeight(), 1.0e-3);

        // Centred: the spare room is split evenly, to the pixel.
        EXPECT_NEAR (panel.getX(), window.getRight() - panel.getRight(), 1.0);
        EXPECT_NEAR (panel.getY(), window.getBottom() - panel.getBottom(), 1.0);

        // The transform maps base pixels onto that rectangle.
        const auto corner = juce::Point<float> (baseWidth, baseHeight).transformedBy (placement.transform());
        EXPECT_NEAR (corner.x, panel.getRight(), 1.0e-3);
        EXPECT_NEAR (corner.y, panel.getBottom(), 1.0e-3);
    }
}

TEST (PanelPlacement, TellsThePanelsShapeFromOthers)
{
    const struct
    {
        int width, height;
        bool onShape;
    } cases[] = {
        { 957, 761, true },
        { 478, 380, true },
        { 574, 456, true },
        { 1435, 1141, true },
        { 1914, 1522, true },
        { 957, 763, false },
        { 957, 700, false },
        { 1300, 1100, false },
        { 1400, 1105, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PanelPlacement::hasPanelAspect (c.width, c.height), c.onShape) << c.width << " x " << c.height;
}

// The remembered size comes back where it fits; on a smaller screen it shrinks at the panel's
// shape until it fits with room for the window's frame, never below the minimum.
TEST (PanelPlacement, OpensAtTheRememberedSizeReducedToFitTheScreen)
{
    const struct
    {
        double remembered;
        std::optional<juce::Rectangle<int>> screen;
        int width, height;
    } cases[] = {
        { 0.5, std::nullopt, 957, 761 },
        { 1.0, std::nullopt, 1914, 1522 },
        { 1.0, juce::Rectangle<int> (0, 0, 3840, 2160), 1914, 1522 },
        { 0.5, juce::Rectangle<int> (0, 0, 1920, 1200), 957, 761 },
        { 1.0, juce::Rectangle<int> (0, 0, 1920, 1200), 1388, 1104 },
        { 0.5, juce::Rectangle<int> (0, 0, 1280, 800), 885, 704 },
        { 0.3, juce::Rectangle<int> (0, 0, 1280, 800), 574, 456 },
        { 1.0, juce::Rectangle<int> (0, 28, 1366, 740), 809, 644 }, // a panel at the top
        { 1.0, juce::Rectangle<int> (0, 0, 640, 480), 482, 384 },
        { 1.0, juce::Rectangle<int> (0, 0, 600, 400), 478, 380 }, // never below the minimum
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.remembered) + " on " + (c.screen.has_value() ? c.screen->toString() : juce::String ("no screen")));
        const auto size = PanelPlacement::openingSize (c.remembered, c.screen);
        EXPECT_EQ (size.getWidth(), c.width);
        EXPECT_EQ (size.getHeight(), c.height);
        EXPECT_TRUE (PanelPlacement::hasPanelAspect (size.getWidth(), size.getHeight()));

        if (c.screen.has_value() && c.width > ControlTable::minimumWidth)
        {
            EXPECT_LE (size.getWidth() + PanelPlacement::frameAllowanceWidth, c.screen->getWidth());
            EXPECT_LE (size.getHeight() + PanelPlacement::frameAllowanceHeight, c.screen->getHeight());
        }
    }
}
