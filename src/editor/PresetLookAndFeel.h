// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of the preset list and its menu: the box itself is transparent (the panel's printed
    window shows through) with its text at 28 pixels; the menu is black with square corners and
    orange-red entries at 25 pixels, whatever the row height.

    The editor owns one and gives it to the preset list only.
*/
class PresetLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PresetLookAndFeel();
    ~PresetLookAndFeel() override;

    /** Fills the menu black. */
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    /** Draws one menu entry: a thin rule for a separator; otherwise the entry's text in
        orange-red (the highlight colours while highlighted and active), with its icon or tick,
        sub-menu arrow and shortcut text. */
    void drawPopupMenuItem (juce::Graphics& g,
        const juce::Rectangle<int>& area,
        bool isSeparator,
        bool isActive,
        bool isHighlighted,
        bool isTicked,
        bool hasSubMenu,
        const juce::String& text,
        const juce::String& shortcutKeyText,
        const juce::Drawable* icon,
        const juce::Colour* textColour) override;

    /** The menu font at 28 pixels, for the box's own text. */
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    /** Text height of the menu entries, in pixels. */
    static constexpr float itemFontHeight = 25.0f;

    /** Text height of the box, in pixels. */
    static constexpr float boxFontHeight = 28.0f;

private:
    /** Corner radius of every filled rectangle: square corners. */
    const float cornerSize = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLookAndFeel)
};
