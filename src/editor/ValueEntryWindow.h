// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    What typing a value into a slider's field gives: the value the slider takes, or why the text
    was refused. A text is refused when it does not start with a number (units after the number
    are allowed) or when the value it stands for lies outside the slider's range; a refused text
    changes nothing.
*/
struct TypedValue
{
    enum class Outcome
    {
        accepted,
        notANumber,
        outOfRange
    };

    Outcome outcome = Outcome::notANumber;

    /** The slider value the text stands for (the slider's own parser read it); meaningful when
        accepted. */
    double value = 0.0;

    /** Reads `text` the way `slider` reads typed text (its parameter's parser with an attachment). */
    static TypedValue read (const juce::String& text, juce::Slider& slider);

    /** A few words for the field when the text is refused ("not a number", "4 to 24"); empty
        when accepted. */
    juce::String describeRefusal (juce::Slider& slider) const;
};

/**
    A one-line text field in a borderless window of its own, laid over a value on screen for the
    user to type a new one.

    An editor embedded in a host's window often never receives the keyboard (the host's own
    window keeps the X keyboard focus), so the field is a top-level window that takes the
    keyboard when it opens. Return offers the text to `onCommit`: an empty answer closes the
    field, any other answer (a refusal) replaces the text, selected, in the refusal colour, so
    the user reads it and the next keystroke types over it. Escape closes it unchanged; losing the keyboard offers the text once and closes
    the field whatever the answer. `onClosed` runs after every close.

    The window is only put on the desktop by `showOver`; without that (as in tests) the field
    works the same. Message thread only.
*/
class ValueEntryWindow : public juce::Component
{
public:
    /** The colour of a refusal shown in the field. */
    static inline const juce::Colour refusalColour { 0xffffd54a };

    ValueEntryWindow (const juce::String& initialText, const juce::Font& font, juce::Colour textColour);
    ~ValueEntryWindow() override;

    /** Puts the window on the desktop over `screenArea` (logical screen pixels, the area of the
        value it edits) and gives it the keyboard. */
    void showOver (juce::Rectangle<int> screenArea);

    /** The field itself. */
    juce::TextEditor& getEditor() noexcept
    {
        return editor;
    }

    /** True between opening and the first close. */
    bool isOpen() const noexcept
    {
        return open;
    }

    /** True while a refusal is shown in the field instead of the typed text. */
    bool isShowingRefusal() const noexcept
    {
        return showingRefusal;
    }

    /** Closes without offering the text. */
    void close();

    std::function<juce::String (const juce::String&)> onCommit;
    std::function<void()> onClosed;

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void commit (bool closeWhateverTheAnswer);
    void showRefusal (const juce::String& message);

    juce::TextEditor editor;
    const juce::Colour textColour;
    bool open = true;
    bool showingRefusal = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueEntryWindow)
};
