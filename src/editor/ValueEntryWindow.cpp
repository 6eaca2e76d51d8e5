// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ValueEntryWindow.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
    /** The number a text starts with (after blanks), or NaN when it starts with none. */
    double leadingNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();
        char* end = nullptr;
        const auto number = std::strtod (trimmed.toRawUTF8(), &end);

        if (end == trimmed.toRawUTF8() || ! std::isfinite (number))
            return std::numeric_limits<double>::quiet_NaN();

        return number;
    }
} // namespace

TypedValue TypedValue::read (const juce::String& text, juce::Slider& slider)
{
    TypedValue result;

    // The slider's parser reads anything as some number (an empty or wordy text as 0) and
    // brings it inside the range, so the typed number itself is checked first.
    const auto typed = leadingNumber (text);

    if (std::isnan (typed))
        return result;

    // The range in the units the user reads and types (a rate in Hz, where the slider itself
    // holds a ratio): the numbers its two ends show as.
    const auto range = slider.getRange();
    const auto shownStart = leadingNumber (slider.getTextFromValue (range.getStart()));
    const auto shownEnd = leadingNumber (slider.getTextFromValue (range.getEnd()));

    if (! std::isnan (shownStart) && ! std::isnan (shownEnd))
    {
        const auto slack = 1.0e-9 * std::abs (shownEnd - shownStart);

        if (typed < juce::jmin (shownStart, shownEnd) - slack || typed > juce::jmax (shownStart, shownEnd) + slack)
        {
            result.outcome = Outcome::outOfRange;
            return result;
        }
    }

    result.value = slider.getValueFromText (text.trim());
    result.outcome = std::isfinite (result.value) ? Outcome::accepted : Outcome::notANumber;
    return result;
}

juce::String TypedValue::describeRefusal (juce::Slider& slider) const
{
    switch (outcome)
    {
        case Outcome::accepted:
            return {};

        case Outcome::notANumber:
            return "not a number";

        case Outcome::outOfRange:
            break;
    }

    const auto ends = slider.getRange();
    return slider.getTextFromValue (ends.getStart()).trim() + " to " + slider.getTextFromValue (ends.getEnd()).trim();
}

//==============================================================================
ValueEntryWindow::ValueEntryWindow (const juce::String& initialText, const juce::Font& font, juce::Colour colour)
    : textColour (colour)
{
    setOpaque (true);
    setWantsKeyboardFocus (false);

    editor.setFont (font);
    editor.setJustification (juce::Justification::centred);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    editor.setColour (juce::TextEditor::textColourId, textColour);
    editor.setColour (juce::TextEditor::highlightColourId, textColour.withAlpha (0.35f));
    editor.setColour (juce::TextEditor::outlineColourId, textColour);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, textColour);
    editor.setColour (juce::CaretComponent::caretColourId, textColour);
    editor.setSelectAllWhenFocused (true);
    editor.setEscapeAndReturnKeysConsumed (true);
    editor.setText (initialText, false);
    editor.selectAll();

    editor.onReturnKey = [this]
    { commit (false); };
    editor.onEscapeKey = [this]
    { close(); };
    editor.onFocusLost = [this]
    { commit (true); };
    editor.onTextChange = [this]
    {
        if (showingRefusal)
        {
            showingRefusal = false;
            editor.applyColourToAllText (textColour);
        }
    };

    addAndMakeVisible (editor);
}

ValueEntryWindow::~ValueEntryWindow()
{
    // Removing the window from the desktop takes the keyboard from the field: nobody may hear of
    // it any more.
    editor.onFocusLost = nullptr;
    onCommit = nullptr;
    onClosed = nullptr;
}

void ValueEntryWindow::showOver (juce::Rectangle<int> screenArea)
{
    setBounds (screenArea);

    // A window of its own rather than a child of the editor: the host's window keeps the
    // keyboard, this one asks the X server for it directly. It is temporary (no frame, no task bar
    // entry, not moved by the window manager) and always on top of the host's window.
    addToDesktop (juce::ComponentPeer::windowIsTemporary);
    setAlwaysOnTop (true);
    setVisible (true);
    toFront (true);
    editor.grabKeyboardFocus();
}

void ValueEntryWindow::close()
{
    if (! open)
        return;

    open = false;
    setVisible (false);

    if (onClosed != nullptr)
        onClosed();
}

void ValueEntryWindow::commit (bool closeWhateverTheAnswer)
{
    if (! open)
        return;

    const auto refusal = showingRefusal || onCommit == nullptr ? juce::String() : onCommit (editor.getText());

    if (refusal.isEmpty() || closeWhateverTheAnswer)
    {
        close();
        return;
    }

    showRefusal (refusal);
}

void ValueEntryWindow::showRefusal (const juce::String& message)
{
    editor.setText (message, false);

    // The field is only as wide as the value it lies over: a longer refusal is drawn smaller, so
    // that it shows whole. What the user types next comes in the field's own size again.
    const auto font = editor.getFont();
    const auto available = 0.9f * static_cast<float> (juce::jmax (1, editor.getWidth() - 2 * editor.getLeftIndent()));
    const auto needed = font.getStringWidthFloat (message);

    if (needed > available)
        editor.applyFontToAllText (font.withHeight (font.getHeight() * available / needed), false);

    editor.applyColourToAllText (refusalColour);
    editor.selectAll();
    showingRefusal = true;
}

void ValueEntryWindow::resized()
{
    editor.setBounds (getLocalBounds());
}

void ValueEntryWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
