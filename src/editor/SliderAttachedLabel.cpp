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
    label.setEditable (false, true, false);
    label.onTextChange = [this]
    { applyTypedValue(); };

    slider.addListener (this);
    addAndMakeVisible (label);
}

SliderAttachedLabel::~SliderAttachedLabel()
{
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

void SliderAttachedLabel::applyTypedValue()
{
    const auto typed = label.getText (true);
    slider.setValue (slider.getValueFromText (typed), juce::sendNotificationSync);

    // Whatever was typed, what stays visible is the text of the value the slider took.
    showSliderValue();
}

void SliderAttachedLabel::showSliderValue()
{
    label.setText (slider.getTextFromValue (slider.getValue()), juce::dontSendNotification);
}
