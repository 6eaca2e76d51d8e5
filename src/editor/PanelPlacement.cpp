// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PanelPlacement.h"

#include "editor/ControlTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace PanelPlacement
{
    namespace
    {
        constexpr double baseWidth = ControlTable::baseWidth;
        constexpr double baseHeight = ControlTable::baseHeight;

        // Kept apart from overriddenArea because an override may itself be nullopt, to act as
        // headless. The optional alone could not tell that apart from no override.
        bool areaOverridden = false;
        std::optional<juce::Rectangle<int>> overriddenArea;
    } // namespace

    // Saves the outer state so nested scopes restore correctly when destroyed in reverse order.
    // These are plain globals with no locking.
    ScopedUsableArea::ScopedUsableArea (std::optional<juce::Rectangle<int>> area)
        : hadOverride (areaOverridden)
        , previous (overriddenArea)
    {
        areaOverridden = true;
        overriddenArea = area;
    }

    ScopedUsableArea::~ScopedUsableArea()
    {
        areaOverridden = hadOverride;
        overriddenArea = previous;
    }

    juce::Rectangle<float> Placement::panelArea() const
    {
        // The base rectangle at (0, 0) is mapped into the window. For example, scale 0.5 and
        // origin (10, 0) give (10, 0, 957, 761).
        return juce::Rectangle<float> (static_cast<float> (baseWidth), static_cast<float> (baseHeight)).transformedBy (transform());
    }

    juce::AffineTransform Placement::transform() const
    {
        // Scales before translating, so the origin stays in window pixels rather than being scaled
        // too.
        return juce::AffineTransform::scale (scale).translated (origin.toFloat());
    }

    bool hasPanelAspect (int width, int height)
    {
        // For width 1000: 1000 x 1522 / 1914 = 795.19, so a height of 795 is within a pixel and
        // counts as on the aspect ratio.
        const auto heightForWidth = width * baseHeight / baseWidth;
        const auto widthForHeight = height * baseWidth / baseHeight;
        return std::abs (heightForWidth - height) < 1.0 || std::abs (widthForHeight - width) < 1.0;
    }

    Placement place (int width, int height)
    {
        // A zero or negative size gives scale 0 at (0, 0), so nothing of the panel shows.
        if (width <= 0 || height <= 0)
            return { 0.0f, {} };

        // Sizes on the aspect ratio keep the width's scale: the panel then fills the window, its
        // last row at most a fraction of a pixel past the bottom.
        const auto byWidth = width / baseWidth;
        const auto byHeight = height / baseHeight;
        // At 1000 x 795 (on the aspect ratio), byWidth is 0.5225 and the panel is 795.19 tall,
        // about 0.2 px past the bottom. At 1200 x 795 (off it), byHeight 0.5223 wins, the panel is
        // about 999.7 wide and the origin x is 100.
        const auto scale = hasPanelAspect (width, height) ? byWidth : std::min (byWidth, byHeight);

        const auto spareX = width - baseWidth * scale;
        const auto spareY = height - baseHeight * scale;
        // The clamp keeps the origin at 0 when the panel overhangs by a fraction of a pixel, as in
        // the width-scaled case.
        const juce::Point<int> origin (juce::jmax (0, juce::roundToInt (spareX / 2.0)), juce::jmax (0, juce::roundToInt (spareY / 2.0)));

        return { static_cast<float> (scale), origin };
    }

    juce::Rectangle<int> openingSize (double rememberedRatio, std::optional<juce::Rectangle<int>> usableArea)
    {
        const auto remembered = ControlTable::sizeForRatio (rememberedRatio);

        if (! usableArea.has_value() || usableArea->isEmpty())
            return remembered;

        // For a usable area of 1280 x 800, the room is 1264 x 704.
        const auto roomWidth = usableArea->getWidth() - frameAllowanceWidth;
        const auto roomHeight = usableArea->getHeight() - frameAllowanceHeight;

        if (remembered.getWidth() <= roomWidth && remembered.getHeight() <= roomHeight)
            return remembered;

        // For the 1264 x 704 room: 1264 / 1914 = 0.660 and 704 / 1522 = 0.463, so 0.463 is used.
        // The clamp stops an area smaller than the allowance from giving a negative ratio.
        const auto fitting = std::min (roomWidth / baseWidth, roomHeight / baseHeight);
        return ControlTable::sizeForRatio (juce::jmax (0.0, fitting));
    }

    std::optional<juce::Rectangle<int>> currentUsableArea()
    {
        // An active override answers even when it holds nullopt, so headless behaviour can be
        // forced.
        if (areaOverridden)
            return overriddenArea;

        const auto& displays = juce::Desktop::getInstance().getDisplays();
        // Prefers the display under the pointer and falls back to the primary display.
        const auto* display = displays.getDisplayForPoint (juce::Desktop::getMousePosition());

        if (display == nullptr)
            display = displays.getPrimaryDisplay();

        if (display == nullptr || display->userArea.isEmpty())
            return std::nullopt;

        return display->userArea;
    }
} // namespace PanelPlacement
