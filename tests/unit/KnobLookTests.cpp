// SPDX-License-Identifier: GPL-3.0-or-later
// The film-strip looks of the editor's sliders: which frame a value shows and where it lands.
#include "editor/KnobLooks.h"
#include "helpers/CodedStrips.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using testhelpers::frameAt;
using testhelpers::makeCodedStrip;
using testhelpers::noFrame;

namespace
{
    constexpr int stripFrames = FilmStripLookAndFeel::lastFrame + 1;

    struct FrameRuleCase
    {
        const char* what;
        double minimum;
        double maximum;
        std::optional<double> skewCentre;
        double value;
        int expectedFrame;
    };
} // namespace

TEST (FilmStripLook, PicksTheFrameFromTheSliderRange)
{
    const FrameRuleCase cases[] = {
        { "linear minimum", 0.0, 1.0, std::nullopt, 0.0, 0 },
        { "linear, a hair above the minimum", 0.0, 1.0, std::nullopt, 1.0e-9, 1 },
        { "linear middle", 0.0, 1.0, std::nullopt, 0.5, 64 },
        { "linear maximum", 0.0, 1.0, std::nullopt, 1.0, 128 },
        { "gain minimum", -48.0, 10.0, 0.0, -48.0, 0 },
        { "gain, arithmetic middle", -48.0, 10.0, 0.0, -19.0, 11 },
        { "gain maximum", -48.0, 10.0, 0.0, 10.0, 128 },
        { "low-pass, a hair above 20 Hz", 20.0, 20000.0, 3000.0, 20.000001, 1 },
        { "low-pass, arithmetic middle", 20.0, 20000.0, 3000.0, 10010.0, 100 },
        { "high-pass, arithmetic middle", 20.0, 10000.0, 500.0, 5010.0, 110 },
        // The exponent is rounded to single precision: at the centre q lands a hair above or
        // below one half, which decides between frames 64 and 65.
        { "gain centre", -48.0, 10.0, 0.0, 0.0, 65 },
        { "low-pass centre", 20.0, 20000.0, 3000.0, 3000.0, 65 },
        { "high-pass centre", 20.0, 10000.0, 500.0, 500.0, 64 },
    };

    // A text box on the left moves the slider's drawing area to x = 20, where the frame must
    // land, unscaled (6 x 4), although the slider offers a much larger area.
    constexpr int frameWidth = 6, frameHeight = 4, textBoxWidth = 20;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FilmStripLookAndFeel look (makeCodedStrip (frameWidth, frameHeight, stripFrames), frameWidth, frameHeight, c.skewCentre);

        juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxLeft);
        slider.setTextBoxStyle (juce::Slider::TextBoxLeft, true, textBoxWidth, 4);
        slider.setLookAndFeel (&look);
        slider.setBounds (0, 0, 60, 40);
        slider.setRange (c.minimum, c.maximum);
        slider.setValue (c.value, juce::dontSendNotification);

        const auto picture = testhelpers::render (slider);
        slider.setLookAndFeel (nullptr);

        EXPECT_EQ (frameAt (picture, textBoxWidth, 0), c.expectedFrame);
        EXPECT_EQ (frameAt (picture, textBoxWidth + frameWidth - 1, frameHeight - 1), c.expectedFrame);
        EXPECT_EQ (frameAt (picture, textBoxWidth + frameWidth, 0), noFrame);
        EXPECT_EQ (frameAt (picture, textBoxWidth, frameHeight), noFrame);
    }
}

TEST (FilmStripLook, DrawsNothingWithoutAPicture)
{
    FilmStripLookAndFeel look (juce::Image(), 6, 4);
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setBounds (0, 0, 6, 4);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);

    const auto picture = testhelpers::render (slider);
    slider.setLookAndFeel (nullptr);

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            ASSERT_EQ (picture.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

namespace
{
    using LookFactory = std::function<std::unique_ptr<FilmStripLookAndFeel> (juce::Image)>;

    template <typename Look>
    LookFactory factoryFor()
    {
        return [] (juce::Image strip) -> std::unique_ptr<FilmStripLookAndFeel>
        { return std::make_unique<Look> (std::move (strip)); };
    }

    struct BoundLookCase
    {
        const char* parameterId;
        LookFactory makeLook;
        int frameWidth;
        int frameHeight;
        float specialValue; // a value inside the range, away from frame boundaries
        int specialFrame;
    };
} // namespace

// Each look on a strip of its control's frame size, drawing a slider attached to the real
// parameter: the attachment gives the slider the parameter's range, interval and skew, and only
// the range may count.
TEST (KnobLooks, ShowTheirControlsParametersOnStripsOfTheirFrameSize)
{
    const BoundLookCase cases[] = {
        { "bitrateKnob", factoryFor<CustomLookAndFeelA>(), 143, 474, 14.0f, 64 },
        { "sampleRatioKnob", factoryFor<CustomLookAndFeelB>(), 142, 474, 0.3f, 39 },
        { "shiftKnob", factoryFor<CustomLookAndFeelC>(), 142, 472, 5.0f, 78 },
        { "driveKnob", factoryFor<CustomLookAndFeelD>(), 142, 474, 1.0f, 61 },
        { "widthKnob", factoryFor<CustomLookAndFeelE>(), 142, 474, 0.3f, 84 },
        { "lpfKnob", factoryFor<CustomLookAndFeel2A>(), 153, 153, 10010.0f, 100 },
        { "lpfresKnob", factoryFor<CustomLookAndFeel2B>(), 155, 154, 0.3f, 39 },
        { "hpfKnob", factoryFor<CustomLookAndFeel2C>(), 154, 152, 5010.0f, 110 },
        { "hpfresKnob", factoryFor<CustomLookAndFeel2D>(), 155, 151, 0.7f, 90 },
        { "inputGainKnob", factoryFor<CustomLookAndFeel2E>(), 166, 151, -19.0f, 11 },
        { "outputGainKnob", factoryFor<CustomLookAndFeel2F>(), 165, 151, -19.0f, 11 },
        { "mixGainKnob", factoryFor<CustomLookAndFeel2G>(), 173, 149, 30.0f, 39 },
    };

    RuvidedorAudioProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameterId);
        auto* parameter = processor.parameters->getParameter (c.parameterId);
        ASSERT_NE (parameter, nullptr);
        const auto range = parameter->getNormalisableRange();

        auto look = c.makeLook (makeCodedStrip (c.frameWidth, c.frameHeight, stripFrames));
        juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider.setLookAndFeel (look.get());
        slider.setBounds (0, 0, c.frameWidth + 10, c.frameHeight + 10);
        juce::AudioProcessorValueTreeState::SliderAttachment attachment (*processor.parameters, c.parameterId, slider);

        const auto frameShownAt = [&] (float value)
        {
            slider.setValue (value, juce::sendNotificationSync);
            const auto picture = testhelpers::render (slider);
            const auto corner = frameAt (picture, c.frameWidth - 1, c.frameHeight - 1);
            EXPECT_EQ (frameAt (picture, 0, 0), corner);
            EXPECT_EQ (frameAt (picture, c.frameWidth, 0), noFrame);
            EXPECT_EQ (frameAt (picture, 0, c.frameHeight), noFrame);
            return corner;
        };

        EXPECT_EQ (frameShownAt (range.start), 0);
        EXPECT_EQ (frameShownAt (range.end), 128);
        EXPECT_EQ (frameShownAt (c.specialValue), c.specialFrame);

        // One step of the parameter's interval above the minimum never shows frame 0.
        EXPECT_GE (frameShownAt (range.start + range.interval), 1);

        slider.setLookAndFeel (nullptr);
    }
}
