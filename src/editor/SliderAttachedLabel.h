// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/ValueEntryWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    A value label that follows a slider: it shows the slider's value text (with a parameter
    attachment: the parameter's text plus the slider's suffix) in orange-red, centred, in the
    value-display typeface at 28 points.

    A double-click opens a text field over the label (a single click does nothing), in a window
    of its own so that typing reaches it inside plug-in hosts too (see ValueEntryWindow). Return
    or leaving the field parses the typed text with the slider's own parser, moves the slider to
    it (snapped by the slider) and then shows the normalised text of the value actually taken.
    Escape closes the field unchanged; a text that is not a number, or a value outside the range,
    changes nothing and Return shows why in the field.

    The label has no text until its slider first reports a change of value. Message thread only;
    the slider must outlive the label.
*/
class SliderAttachedLabel : public juce::Component
    , public juce::Slider::Listener
{
public:
    /** Point height of the value text. */
    static constexpr float fontPointHeight = 28.0f;

    /** Follows `slider`, drawing with the compiled-in value-display font. */
    explicit SliderAttachedLabel (juce::Slider& slider);

    /** Follows `slider`, drawing with `typeface` (JUCE's default font if it is null). */
    SliderAttachedLabel (juce::Slider& slider, juce::Typeface::Ptr typeface);
    ~SliderAttachedLabel() override;

    /** Draws nothing: the label child draws the text. */
    void paint (juce::Graphics&) override;

    /** Lets the label fill the component. */
    void resized() override;

    /** Shows the slider's new value text, without notification. */
    void sliderValueChanged (juce::Slider*) override;

    /** Shows the slider's current value text. The owner calls it once the slider is bound, since
        binding a slider that already stands at its parameter's value is no change to follow. */
    void showSliderValue();

    /** Opens the text field. */
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Opens the text field with the value's text selected; while the label shows on screen
        the field's window lies over it. Does nothing while the field is open. */
    void openEntry();

    /** The open text field, or null. */
    ValueEntryWindow* getEntry() const noexcept
    {
        return entry != nullptr && entry->isOpen() ? entry.get() : nullptr;
    }

    /** Takes `typed` as the slider's new value. Returns the reason it was refused (the slider
        untouched), or an empty string when it was taken. */
    juce::String applyTypedValue (const juce::String& typed);

    /** The label child that shows the text. */
    juce::Label& getLabel() noexcept
    {
        return label;
    }

private:
    void closeEntry();

    juce::Slider& slider;
    juce::Label label;
    juce::Font font;
    std::unique_ptr<ValueEntryWindow> entry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderAttachedLabel)
};
