// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

/**
    Where the 1914 x 1522 panel sits in a window of any size, and what size a window opens at.

    The panel is always shown whole, at one uniform scale, centred: a window off the panel's
    aspect ratio (a host that imposes its own size) gets a plain border on two sides instead of
    a stretched or cut picture. Sizes a whole pixel or less away from the aspect ratio (the
    rounding of width x 1522 / 1914) count as on it, so every size the resize limits allow shows
    the panel edge to edge at width / 1914, as it always has.
*/
namespace PanelPlacement
{
    /** The panel's scale and its top-left corner in window pixels. */
    struct Placement
    {
        float scale = 1.0f;
        juce::Point<int> origin;

        /** The panel's rectangle in window pixels. */
        juce::Rectangle<float> panelArea() const;

        /** Window pixels from base pixels. */
        juce::AffineTransform transform() const;
    };

    /** The largest uniform scale at which the whole panel fits width x height, centred (the
        offset rounded to whole pixels). */
    Placement place (int width, int height);

    /** True when width x height is the panel's shape, give or take the rounding of a pixel. */
    bool hasPanelAspect (int width, int height);

    /** Room left around an opened window for its frame: the title bar and border the desktop
        adds, or a host's toolbar above an embedded editor. */
    constexpr int frameAllowanceWidth = 16;
    constexpr int frameAllowanceHeight = 96;

    /** The size a window opens at: the remembered ratio's size (ControlTable::sizeForRatio),
        reduced at the panel's aspect ratio until it fits `usableArea` less the frame allowance,
        but never below the minimum size. Without a known area the remembered size as it is. */
    juce::Rectangle<int> openingSize (double rememberedRatio, std::optional<juce::Rectangle<int>> usableArea);

    /** The usable area (without panels and docks) of the display the pointer is on, or of the
        main display; nothing when no display is known (headless). Message thread. */
    std::optional<juce::Rectangle<int>> currentUsableArea();

    /** Makes currentUsableArea() answer `area` while it lives, whatever the real displays are:
        for checks that must not depend on the screen they happen to run on. */
    class ScopedUsableArea
    {
    public:
        explicit ScopedUsableArea (std::optional<juce::Rectangle<int>> area);
        ~ScopedUsableArea();

    private:
        const bool hadOverride;
        const std::optional<juce::Rectangle<int>> previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedUsableArea)
    };
} // namespace PanelPlacement
