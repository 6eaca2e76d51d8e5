// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PresetLookAndFeel.h"

PresetLookAndFeel::PresetLookAndFeel()
{
    // Both box colours have zero alpha, so the box paints neither fill nor outline and only its
    // text shows over what lies behind it.
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff3e4042));
}

PresetLookAndFeel::~PresetLookAndFeel() = default;

void PresetLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colours::black);
    // With cornerSize at 0 this fills a plain rectangle over the whole menu area.
    g.fillRoundedRectangle (juce::Rectangle<int> (width, height).toFloat(), cornerSize);
}

juce::Font PresetLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    // Uses the menu's typeface so the box and its list match, but at boxFontHeight instead of the
    // entry height.
    return getPopupMenuFont().withHeight (boxFontHeight);
}

void PresetLookAndFeel::drawPopupMenuItem (juce::Graphics& g,
    const juce::Rectangle<int>& area,
    bool isSeparator,
    bool isActive,
    bool isHighlighted,
    bool isTicked,
    bool hasSubMenu,
    const juce::String& text,
    const juce::String& shortcutKeyText,
    const juce::Drawable* icon,
    const juce::Colour*)
{
    if (isSeparator)
    {
        // A 1-pixel rule inset 5 pixels at each side and centred vertically: in a 9-pixel row, 9 ×
        // 0.5 − 0.5 = 4 rows are skipped, leaving the rule on the fifth, middle row.
        auto r = area.reduced (5, 0);
        r.removeFromTop (juce::roundToInt (static_cast<float> (r.getHeight()) * 0.5f - 0.5f));
        g.fillRoundedRectangle (r.removeFromTop (1).toFloat(), cornerSize);
        return;
    }

    // Inset a pixel all round, so a highlight never touches the rows above and below.
    auto r = area.reduced (1);

    // Entries are orange-red whatever colour the menu asks for; only the highlight differs.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (r.toFloat(), cornerSize);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (juce::Colours::orangered);
    }

    g.setFont (getPopupMenuFont().withHeight (itemFontHeight));

    // The left 25 pixels (or the whole row if narrower) are set aside even with no icon or tick,
    // so every entry's text starts at the same place.
    const auto iconArea = r.removeFromLeft (juce::jmin (25, r.getWidth())).toFloat();

    if (icon != nullptr)
    {
        // Centred and only ever shrunk to fit the gutter, never enlarged; an icon pushes the text
        // a further 12 pixels right.
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::jmin (12, r.getWidth()));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        // Fitted, proportions kept, into the gutter narrowed by a fifth of its width at each side:
        // a 25-pixel gutter leaves 15.
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
    }

    if (hasSubMenu)
    {
        // Sized from the ascent of the default menu font, not the 25-pixel entry font set above.
        const auto arrowHeight = 0.6f * getPopupMenuFont().getAscent();
        const auto x = static_cast<float> (r.removeFromRight (static_cast<int> (arrowHeight)).getX());
        const auto centre = static_cast<float> (r.getCentreY());

        juce::Path arrow;
        // A right-pointing chevron 0.6 of its height wide, stroked 2 pixels thick in the entry's
        // text colour.
        arrow.startNewSubPath (x, centre - arrowHeight * 0.5f);
        arrow.lineTo (x + arrowHeight * 0.6f, centre);
        arrow.lineTo (x, centre + arrowHeight * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    // At most one line: longer text is squeezed or cut to fit.
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto font = g.getCurrentFont();
        // Smaller and slightly narrowed, right-aligned in the same area as the entry text.
        font.setHeight (font.getHeight() * 0.75f);
        font.setHorizontalScale (0.95f);
        g.setFont (font);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}
