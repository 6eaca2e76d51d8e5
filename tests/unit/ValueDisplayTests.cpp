// SPDX-License-Identifier: GPL-3.0-or-later
// The knobs' fading value bubble and the faders' value labels, on sliders attached to the real
// parameters so that the texts are the parameters' own.
#include "editor/FadeinPopupSlider.h"
#include "editor/SliderAttachedLabel.h"
#include "editor/ValueEntryWindow.h"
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

        /** Opens the field as a double-click does, types `text` key by key and presses `finalKey`.
            Returns the field if it is still open. */
        ValueEntryWindow* type (const juce::String& text, int finalKey = juce::KeyPress::returnKey)
        {
            label.mouseDoubleClick (testhelpers::mouseEventFor (label, 2));
            auto* entry = label.getEntry();

            if (entry == nullptr)
            {
                ADD_FAILURE() << "no field opened";
                return nullptr;
            }

            // The field opens with the shown text selected: the first key replaces it.
            auto& field = entry->getEditor();
            EXPECT_EQ (field.getHighlightedText(), label.getLabel().getText());

            for (const auto character : text)
                field.keyPressed (juce::KeyPress (static_cast<int> (character), {}, character));

            // The field hears its own Return, Escape and text changes through the message loop.
            field.keyPressed (juce::KeyPress (finalKey));
            testhelpers::pumpPending();
            return label.getEntry();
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

    // In turn on the same fader: a refused text leaves the value the previous row took.
    const struct
    {
        const char* typed;
        float expectedValue;
        const char* expectedText;
        const char* refusal; // shown in the field, which stays open; null when taken
    } cases[] = {
        { "12", 12.0f, "12", nullptr },
        { "  7", 7.0f, "7", nullptr },
        { "12.6", 13.0f, "13", nullptr }, // snapped to the 1-bit interval
        { "99", 13.0f, "13", "4 to 24" }, // outside the range
        { "2", 13.0f, "13", "4 to 24" },
        { "24.4", 13.0f, "13", "4 to 24" }, // past the end, if only a little
        { "24", 24.0f, "24", nullptr }, // the end itself
        { "16 bits", 16.0f, "16", nullptr },
        { "loud", 16.0f, "16", "not a number" },
        { "  ", 16.0f, "16", "not a number" }, // blanks only
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        auto* stillOpen = bitrate.type (c.typed);
        EXPECT_FLOAT_EQ (parameter->load(), c.expectedValue);
        EXPECT_DOUBLE_EQ (bitrate.slider.getValue(), c.expectedValue);
        EXPECT_EQ (bitrate.label.getLabel().getText(), c.expectedText);

        if (c.refusal == nullptr)
        {
            EXPECT_EQ (stillOpen, nullptr) << "Return closes the field once the value is taken";
            continue;
        }

        ASSERT_NE (stillOpen, nullptr) << "a refused text keeps the field open";
        EXPECT_TRUE (stillOpen->isShowingRefusal());
        EXPECT_EQ (stillOpen->getEditor().getText(), c.refusal);

        // The refusal is selected: the next key types over it; Escape then takes nothing.
        stillOpen->getEditor().keyPressed (juce::KeyPress ('9', {}, '9'));
        testhelpers::pumpPending();
        EXPECT_FALSE (stillOpen->isShowingRefusal());
        EXPECT_EQ (stillOpen->getEditor().getText(), "9");
        stillOpen->getEditor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        testhelpers::pumpPending();
        EXPECT_EQ (bitrate.label.getEntry(), nullptr);
        EXPECT_FLOAT_EQ (parameter->load(), c.expectedValue) << "Escape takes nothing";
    }
}

TEST (SliderAttachedLabel, EscapeAndLosingTheKeyboardCloseTheField)
{
    RuvidedorAudioProcessor processor;
    FaderWithLabel bitrate (processor, "bitrateKnob", {});
    auto* parameter = processor.parameters->getRawParameterValue ("bitrateKnob");

    EXPECT_EQ (bitrate.type ("8", juce::KeyPress::escapeKey), nullptr);
    EXPECT_FLOAT_EQ (parameter->load(), 24.0f);

    const auto loseKeyboard = [&]
    {
        auto& field = static_cast<juce::Component&> (bitrate.label.getEntry()->getEditor());
        field.focusLost (juce::Component::focusChangedByMouseClick);
        testhelpers::pumpPending();
    };

    // Losing the keyboard takes a good text and closes the field...
    ASSERT_NE (bitrate.type ("8", juce::KeyPress::homeKey), nullptr);
    loseKeyboard();
    EXPECT_EQ (bitrate.label.getEntry(), nullptr);
    EXPECT_FLOAT_EQ (parameter->load(), 8.0f);

    // ...and closes it on a bad one too, changing nothing.
    ASSERT_NE (bitrate.type ("99", juce::KeyPress::homeKey), nullptr);
    loseKeyboard();
    EXPECT_EQ (bitrate.label.getEntry(), nullptr);
    EXPECT_FLOAT_EQ (parameter->load(), 8.0f);
}

TEST (SliderAttachedLabel, ReadsTextInTheParametersOwnUnits)
{
    RuvidedorAudioProcessor processor;

    const struct
    {
        const char* parameterId;
        const char* typed;
        TypedValue::Outcome outcome;
        double value;
    } cases[] = {
        { "driveKnob", "1.5", TypedValue::Outcome::accepted, 1.5 },
        { "driveKnob", "-0.5", TypedValue::Outcome::outOfRange, 0.0 },
        { "driveKnob", "2.2", TypedValue::Outcome::outOfRange, 0.0 },
        { "lpfKnob", "1000 Hz", TypedValue::Outcome::accepted, 1000.0 },
        { "lpfKnob", "5", TypedValue::Outcome::outOfRange, 0.0 },
        { "lpfKnob", "20000", TypedValue::Outcome::accepted, 20000.0 },
        { "sampleRatioKnob", "1", TypedValue::Outcome::outOfRange, 0.0 }, // a rate in Hz, far too low
        { "inputGainKnob", "-12.5", TypedValue::Outcome::accepted, -12.5 },
        { "inputGainKnob", "dB", TypedValue::Outcome::notANumber, 0.0 },
        { "inputGainKnob", "inf", TypedValue::Outcome::notANumber, 0.0 },
        { "inputGainKnob", "nan", TypedValue::Outcome::notANumber, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameterId) + " <- " + c.typed);
        juce::Slider slider;
        Attachment attachment (*processor.parameters, c.parameterId, slider);

        const auto read = TypedValue::read (c.typed, slider);
        EXPECT_EQ (read.outcome, c.outcome);
        EXPECT_EQ (read.describeRefusal (slider).isEmpty(), c.outcome == TypedValue::Outcome::accepted);

        if (c.outcome == TypedValue::Outcome::accepted)
        {
            EXPECT_NEAR (read.value, c.value, 1.0e-6);
        }
    }
}

TEST (SliderAttachedLabel, OpensItsFieldOnADoubleClickOnly)
{
    RuvidedorAudioProcessor processor;
    FaderWithLabel bitrate (processor, "bitrateKnob", {});

    bitrate.label.mouseDown (testhelpers::mouseEventFor (bitrate.label, 1));
    bitrate.label.mouseUp (testhelpers::mouseEventFor (bitrate.label, 1));
    EXPECT_EQ (bitrate.label.getEntry(), nullptr);

    bitrate.label.mouseDoubleClick (testhelpers::mouseEventFor (bitrate.label, 2));
    ASSERT_NE (bitrate.label.getEntry(), nullptr);
    EXPECT_EQ (bitrate.label.getEntry()->getEditor().getText(), "24");

    // The label's own text never turns into an editor: the typing goes to the field's window.
    EXPECT_FALSE (bitrate.label.getLabel().isBeingEdited());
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
