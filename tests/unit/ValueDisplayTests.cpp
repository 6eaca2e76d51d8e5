// SPDX-License-Identifier: GPL-3.0-or-later
// The knobs' fading value bubble and the faders' value labels, on sliders attached to the real
// parameters so that the texts are the parameters' own.
#include "editor/FadeinPopupSlider.h"
#include "editor/SliderAttachedLabel.h"
#include "helpers/CodedStrips.h"
#include "helpers/EditorTestHelpers.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    juce::Typeface::Ptr testTypeface()
    {
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), 10.0f, juce::Font::plain).getTypefacePtr();
    }

    bool hasOrangeRedPixels (const juce::Image& picture)
    {
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixelAt (x, y) == juce::Colours::orangered)
                    return true;

        return false;
    }

    struct FaderWithLabel
    {
        FaderWithLabel (RuvidedorAudioProcessor& processor, const juce::String& parameterId, const juce::String& suffix)
        {
            slider.setTextValueSuffix (suffix);
            label.setBounds (0, 0, 200, 40);
            attachment = std::make_unique<Attachment> (*processor.parameters, parameterId, slider);
        }

        /** Types `text` into the label's editor and commits it as return or leaving would. */
        void type (const juce::String& text)
        {
            auto& field = label.getLabel();
            field.showEditor();
            ASSERT_NE (field.getCurrentTextEditor(), nullptr);
            field.getCurrentTextEditor()->setText (text, false);
            field.hideEditor (false);
        }

        juce::Slider slider { juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox };
        SliderAttachedLabel label { slider, testTypeface() };
        std::unique_ptr<Attachment> attachment;
    };
} // namespace

TEST (SliderAttachedLabel, ShowsTheParametersTextWithTheSuffix)
{
    RuvidedorAudioProcessor processor;
    FaderWithLabel bitrate (processor, "bitrateKnob", {});
    FaderWithLabel sampleRatio (processor, "sampleRatioKnob", " Hz ");

    // The attachments moved both sliders away from 0, which gave the labels their first text.
    auto* rate = processor.parameters->getParameter ("sampleRatioKnob");
    EXPECT_EQ (bitrate.label.getLabel().getText(), "24");
    EXPECT_EQ (sampleRatio.label.getLabel().getText(), rate->getCurrentValueAsText() + " Hz ");

    rate->setValueNotifyingHost (0.25f);
    sampleRatio.slider.setValue (sampleRatio.slider.getValue(), juce::sendNotificationSync);
    testhelpers::pumpUntil ([&]
        { return sampleRatio.label.getLabel().getText() == rate->getCurrentValueAsText() + " Hz "; });
    EXPECT_EQ (sampleRatio.label.getLabel().getText(), rate->getCurrentValueAsText() + " Hz ");
}

TEST (SliderAttachedLabel, TypedValuesMoveTheFaderAndShowTheValueTaken)
{
    RuvidedorAudioProcessor processor;
    FaderWithLabel bitrate (processor, "bitrateKnob", {});
    auto* parameter = processor.parameters->getRawParameterValue ("bitrateKnob");

    const struct
    {
        const char* typed;
        float expectedValue;
        const char* expectedText;
    } cases[] = {
        { "12", 12.0f, "12" },
        { "  7", 7.0f, "7" },
        { "12.6", 13.0f, "13" }, // snapped to the 1-bit interval
        { "99", 24.0f, "24" }, // clamped to the range
        { "2", 4.0f, "4" },
        { "16 bits", 16.0f, "16" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        bitrate.type (c.typed);
        EXPECT_FLOAT_EQ (parameter->load(), c.expectedValue);
        EXPECT_DOUBLE_EQ (bitrate.slider.getValue(), c.expectedValue);
        EXPECT_EQ (bitrate.label.getLabel().getText(), c.expectedText);
    }
}

TEST (SliderAttachedLabel, OpensItsEditorOnADoubleClickOnly)
{
    RuvidedorAudioProcessor processor;
    FaderWithLabel bitrate (processor, "bitrateKnob", {});
    auto& field = bitrate.label.getLabel();
    auto& asComponent = static_cast<juce::Component&> (field);

    asComponent.mouseUp (testhelpers::mouseEventFor (field, 1));
    EXPECT_FALSE (field.isBeingEdited());

    asComponent.mouseDoubleClick (testhelpers::mouseEventFor (field, 2));
    EXPECT_TRUE (field.isBeingEdited());
}

TEST (SliderAttachedLabel, DrawsItsTextInOrangeRed)
{
    RuvidedorAudioProcessor processor;
    FaderWithLabel bitrate (processor, "bitrateKnob", {});

    EXPECT_TRUE (hasOrangeRedPixels (testhelpers::render (bitrate.label)));
}

TEST (FadeinPopupSlider, PopupReadsTheParametersTextWithTheSuffix)
{
    RuvidedorAudioProcessor processor;
    FadeinPopupSlider knob;
    knob.setTextValueSuffix (" Hz");
    Attachment attachment (*processor.parameters, "lpfKnob", knob);

    knob.setValue (knob.getMaximum(), juce::sendNotificationSync);
    EXPECT_EQ (knob.getPopup().getValueText(), "20000.0 Hz");

    knob.setValue (1000.0, juce::sendNotificationSync);
    EXPECT_EQ (knob.getPopup().getValueText(), "1000.0 Hz");

    juce::Image content (juce::Image::ARGB, 69, 25, true);
    juce::Graphics g (content);
    knob.getPopup().paintContent (g, 69, 25);
    EXPECT_TRUE (hasOrangeRedPixels (content));
}

TEST (FadeinPopupSlider, FadesInOnTheTopLevelAncestorAndLeavesOnExit)
{
    juce::Component topLevel, panel;
    topLevel.setBounds (0, 0, 600, 400);
    panel.setBounds (200, 100, 300, 200);
    topLevel.addAndMakeVisible (panel);

    FadeinPopupSlider knob;
    knob.setBounds (100, 50, 150, 150);
    panel.addAndMakeVisible (knob);
    auto& popup = knob.getPopup();

    knob.mouseEnter (testhelpers::mouseEventFor (knob));

    EXPECT_EQ (popup.getParentComponent(), &topLevel);
    EXPECT_TRUE (popup.isVisible());
    EXPECT_LT (popup.getAlpha(), 0.5f);

    // Placed to the left of the knob, in the top-level ancestor's coordinates.
    const auto knobArea = topLevel.getLocalArea (&knob, knob.getLocalBounds());
    EXPECT_LT (popup.getBounds().getCentreX(), knobArea.getX());
    EXPECT_TRUE (popup.getBounds().getVerticalRange().intersects (knobArea.getVerticalRange()));

    ASSERT_TRUE (testhelpers::pumpUntil ([&]
        { return popup.getAlpha() >= 1.0f; }));

    // Entering again while fully shown does not restart the fade.
    knob.mouseEnter (testhelpers::mouseEventFor (knob));
    EXPECT_FLOAT_EQ (popup.getAlpha(), 1.0f);
    EXPECT_EQ (popup.getParentComponent(), &topLevel);
    EXPECT_EQ (topLevel.getIndexOfChildComponent (&popup), topLevel.getNumChildComponents() - 1);

    knob.mouseExit (testhelpers::mouseEventFor (knob));
    EXPECT_EQ (popup.getParentComponent(), nullptr);
    EXPECT_FALSE (popup.isVisible());

    // A new entry brings it back from invisible.
    knob.mouseEnter (testhelpers::mouseEventFor (knob));
    EXPECT_EQ (popup.getParentComponent(), &topLevel);
    EXPECT_LT (popup.getAlpha(), 0.5f);
    knob.mouseExit (testhelpers::mouseEventFor (knob));
}
