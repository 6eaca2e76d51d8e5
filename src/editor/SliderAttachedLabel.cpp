// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SliderAttachedLabel.h"

#include "editor/EmbeddedArtwork.h"

namespace
{
    juce::Font makeValueFont (juce::Typeface::Ptr typeface)
    {
        const auto base = typeface != nullptr ? juce::Font (typeface) : juce::Font();
        return base.withPointHeight (SliderAttachedLabel::fontPointHeight);
    }
} // namespace

SliderAttachedLabel::SliderAttachedLabel (juce::Slider& sliderToFollow)
    : SliderAttachedLabel (sliderToFollow, EmbeddedArtwork::valueDisplayTypeface())
{
}

SliderAttachedLabel::SliderAttachedLabel (juce::Slider& sliderToFollow, juce::Typeface::Ptr typeface)
    : slider (sliderToFollow)
    , font (makeValueFont (std::move (typeface)))
{
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colours::orangered);
    // The label only shows the text: the double-click is this component's, and the typing goes
    // to the entry window.
    label.setInterceptsMouseClicks (false, false);

    slider.addListener (this);
    addAndMakeVisible (label);
}

SliderAttachedLabel::~SliderAttachedLabel()
{
    entry.reset();
    slider.removeListener (this);
}

void SliderAttachedLabel::paint (juce::Graphics&)
{
}

void SliderAttachedLabel::resized()
{
    label.setBounds (getLocalBounds());
}

void SliderAttachedLabel::sliderValueChanged (juce::Slider*)
{
    showSliderValue();
}

void SliderAttachedLabel::mouseDoubleClick (const juce::MouseEvent&)
{
    openEntry();
}

void SliderAttachedLabel::openEntry()
{
    if (getEntry() != nullptr)
        return;

    // The field shows the text as large as the label does on screen.
    const auto screenArea = getScreenBounds();
    const auto scale = getHeight() > 0 ? static_cast<float> (screenArea.getHeight()) / static_cast<float> (getHeight()) : 1.0f;

    entry = std::make_unique<ValueEntryWindow> (label.getText(), font.withHeight (font.getHeight() * scale), juce::Colours::orangered);
    entry->onCommit = [this] (const juce::String& typed)
    { return applyTypedValue (typed); };
    entry->onClosed = [this]
    { closeEntry(); };

    if (isShowing())
        entry->showOver (screenArea);
}

void SliderAttachedLabel::closeEntry()
{
    // The entry closes from inside its own key or focus handling: it is destroyed once that has
    // returned, and tells nobody anything on the way.
    if (entry == nullptr)
        return;

    entry->onCommit = nullptr;
    entry->onClosed = nullptr;
    juce::MessageManager::callAsync ([closed = std::shared_ptr<ValueEntryWindow> (std::move (entry))] {});
}

juce::String SliderAttachedLabel::applyTypedValue (const juce::String& typed)
{
    const auto read = TypedValue::read (typed, slider);

    if (read.outcome == TypedValue::Outcome::accepted)
        slider.setValue (read.value, juce::sendNotificationSync);

    // Whatever was typed, what stays visible is the text of the value the slider holds.
    showSliderValue();
    return read.describeRefusal (slider);
}

void SliderAttachedLabel::showSliderValue()
{
    label.setText (slider.getTextFromValue (slider.getValue()), juce::dontSendNotification);
}
