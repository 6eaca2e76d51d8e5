// The drawing pieces on their compiled-in pictures: the pictures fit the pieces' frame sizes, and
// the whole panel with every piece at its place. Setting VANTREL3_EDITOR_SCREENSHOT_DIR makes the
// panel test also write editor-screenshot.png (ratio 1.0) and editor-screenshot-half.png (0.5)
// into that folder.
#include "editor/DuverAdirazoSimpleButton.h"
#include "editor/EmbeddedArtwork.h"
#include "editor/FadeinPopupSlider.h"
#include "editor/ImageToggleButton.h"
#include "editor/KnobLooks.h"
#include "editor/MeterComponent.h"
#include "editor/SliderAttachedLabel.h"
#include "helpers/CodedStrips.h"
#include "helpers/ProcessorHelpers.h"
#include "processor/PluginProcessor.h"

#include <EditorAssets.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testhelpers::setParameter;

namespace
{
    template <typename Look>
    void expectStripFitsLook (const char* name)
    {
        SCOPED_TRACE (name);
        Look look;
        const auto& strip = look.getStripImage();
        ASSERT_TRUE (strip.isValid());
        EXPECT_EQ (strip.getWidth(), Look::frameWidth);
        EXPECT_EQ (strip.getHeight(), (FilmStripLookAndFeel::lastFrame + 1) * Look::frameHeight);
    }

    /** The columns that are not fully transparent anywhere in the picture, as a range. */
    juce::Range<int> litColumns (const juce::Image& picture)
    {
        juce::Range<int> columns;
        bool any = false;

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixelAt (x, y).getAlpha() != 0)
                {
                    columns = any ? columns.getUnionWith ({ x, x + 1 }) : juce::Range<int> { x, x + 1 };
                    any = true;
                }

        return columns;
    }

    juce::Image renderAt (juce::Component& component, float scale)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    }
} // namespace

TEST (EmbeddedArtwork, KnobStripsHaveTheirLooksFrameSizes)
{
    expectStripFitsLook<CustomLookAndFeelA> ("A");
    expectStripFitsLook<CustomLookAndFeelB> ("B");
    expectStripFitsLook<CustomLookAndFeelC> ("C");
    expectStripFitsLook<CustomLookAndFeelD> ("D");
    expectStripFitsLook<CustomLookAndFeelE> ("E");
    expectStripFitsLook<CustomLookAndFeel2A> ("2A");
    expectStripFitsLook<CustomLookAndFeel2B> ("2B");
    expectStripFitsLook<CustomLookAndFeel2C> ("2C");
    expectStripFitsLook<CustomLookAndFeel2D> ("2D");
    expectStripFitsLook<CustomLookAndFeel2E> ("2E");
    expectStripFitsLook<CustomLookAndFeel2F> ("2F");
    expectStripFitsLook<CustomLookAndFeel2G> ("2G");
}

// Silence lights nothing; a full-scale channel lights its bar only, channel A's in the left half
// of the meter and channel B's in the right half.
TEST (EmbeddedArtwork, MeterBarsStandSideBySide)
{
    RuvidedorAudioProcessor::Level left, right;
    MeterComponent meter (left, right);
    meter.setBounds (0, 0, 156, 274);

    EXPECT_TRUE (litColumns (renderAt (meter, 1.0f)).isEmpty());

    left.peak = 1.0f;
    const auto leftBar = litColumns (renderAt (meter, 1.0f));
    left.peak = 0.0f;
    right.peak = 1.0f;
    const auto rightBar = litColumns (renderAt (meter, 1.0f));

    ASSERT_FALSE (leftBar.isEmpty());
    ASSERT_FALSE (rightBar.isEmpty());
    EXPECT_LE (leftBar.getEnd(), 78);
    EXPECT_GE (rightBar.getStart(), 76);
    EXPECT_LE (leftBar.getEnd(), rightBar.getStart());
}

namespace
{
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    /** The background panel with every drawing piece at its base rectangle, bound to a
        processor's parameters, as the editor lays them out (less the preset browser). */
    class PanelWithPieces : public juce::Component
    {
    public:
        explicit PanelWithPieces (RuvidedorAudioProcessor& processor)
            : background (EmbeddedArtwork::picture (EditorAssets::backgroundPanel, EditorAssets::backgroundPanelSize))
            , meter (processor.leftLevel, processor.rightLevel)
        {
            setBounds (0, 0, 1914, 1522);
            auto& state = *processor.parameters;

            addFader (lookA, "bitrateKnob", {}, { 166, 296, 143, 474 }, { 150, 224, 200, 40 });
            addFader (lookB, "sampleRatioKnob", " Hz ", { 376, 296, 142, 474 }, { 358, 224, 200, 40 });
            addFader (lookC, "shiftKnob", {}, { 587, 296, 142, 474 }, { 565, 224, 200, 40 });
            addFader (lookD, "driveKnob", {}, { 799, 296, 142, 474 }, { 770, 224, 200, 40 });
            addFader (lookE, "widthKnob", {}, { 1008, 296, 142, 474 }, { 977, 224, 200, 40 });

            addKnob (look2A, "lpfKnob", " Hz", { 1329, 276, 153, 153 });
            addKnob (look2B, "lpfresKnob", {}, { 1592, 201, 155, 154 });
            addKnob (look2C, "hpfKnob", " Hz", { 1328, 643, 154, 152 });
            addKnob (look2D, "hpfresKnob", {}, { 1592, 565, 155, 151 });
            addKnob (look2G, "mixGainKnob", " %", { 1590, 885, 173, 149 });
            addKnob (look2E, "inputGainKnob", " dB", { 1325, 935, 166, 151 });
            addKnob (look2F, "outputGainKnob", " dB", { 1325, 1168, 165, 151 });

            meter.setBounds (1599, 1097, 1097, 274);
            addAndMakeVisible (meter);
            pieces.push_back (&meter);

            addPushButton ("Previous Preset Button", EditorAssets::previousPresetIcon, EditorAssets::previousPresetIconSize, { 548, 1324, 20, 25 });
            addPushButton ("Next Preset Button", EditorAssets::nextPresetIcon, EditorAssets::nextPresetIconSize, { 578, 1324, 20, 25 });
            addPushButton ("Save Button", EditorAssets::savePresetIcon, EditorAssets::savePresetIconSize, { 649, 1314, 44, 44 });
            addPushButton ("Delete Button", EditorAssets::deletePresetIcon, EditorAssets::deletePresetIconSize, { 721, 1314, 44, 44 });

            const auto filterSwitch = EmbeddedArtwork::picture (EditorAssets::filterSwitchPicture, EditorAssets::filterSwitchPictureSize);
            addSwitch (std::make_unique<Retrotogglebutton> ("lpf Button"), filterSwitch, "lpfPower", { 1736, 427, 75, 75 });
            addSwitch (std::make_unique<Retrotogglebutton> ("hpf Button"), filterSwitch, "hpfPower", { 1458, 535, 75, 75 });
            addSwitch (std::make_unique<Retrotogglebutton> ("poweR Button"),
                EmbeddedArtwork::picture (EditorAssets::powerSwitchPicture, EditorAssets::powerSwitchPictureSize),
                "powerPower",
                { 920, 1269, 137, 137 });
            addSwitch (std::make_unique<Retrotogglebutton> ("MpoweR Button"),
                EmbeddedArtwork::picture (EditorAssets::machinePowerSwitchPicture, EditorAssets::machinePowerSwitchPictureSize),
                "MpowerPower",
                { 128, 847, 117, 146 });
            addSwitch (std::make_unique<Retrotogglebutton> ("disk Button"),
                EmbeddedArtwork::picture (EditorAssets::diskDrivePicture, EditorAssets::diskDrivePictureSize),
                "diskPower",
                { 141, 1082, 618, 173 });

            const struct
            {
                const char* name;
                const char* data;
                int size;
                const char* parameterId;
                juce::Rectangle<int> bounds;
            } keys[] = {
                { "typeA Button", EditorAssets::typeAButtonPicture, EditorAssets::typeAButtonPictureSize, "typeAbutton", { 248, 831, 167, 178 } },
                { "typeB Button", EditorAssets::typeBButtonPicture, EditorAssets::typeBButtonPictureSize, "typeBbutton", { 390, 831, 178, 178 } },
                { "typeC Button", EditorAssets::typeCButtonPicture, EditorAssets::typeCButtonPictureSize, "typeCbutton", { 544, 831, 178, 178 } },
                { "typeD Button", EditorAssets::typeDButtonPicture, EditorAssets::typeDButtonPictureSize, "typeDbutton", { 697, 831, 178, 178 } },
                { "typeE Button", EditorAssets::typeEButtonPicture, EditorAssets::typeEButtonPictureSize, "typeEbutton", { 848, 831, 178, 178 } },
                { "typeF Button", EditorAssets::typeFButtonPicture, EditorAssets::typeFButtonPictureSize, "typeFbutton", { 999, 831, 178, 178 } },
            };

            for (const auto& key : keys)
            {
                auto button = std::make_unique<Machinetogglebutton> (key.name);
                button->setClickingTogglesState (true);
                button->setRadioGroupId (42);
                addSwitch (std::move (button), EmbeddedArtwork::picture (key.data, key.size), key.parameterId, key.bounds);
            }

            for (auto& [id, slider] : sliderBindings)
                sliderAttachments.push_back (std::make_unique<SliderAttachment> (state, id, *slider));

            for (auto& [id, button] : buttonBindings)
                buttonAttachments.push_back (std::make_unique<ButtonAttachment> (state, id, *button));
        }

        ~PanelWithPieces() override
        {
            buttonAttachments.clear();
            sliderAttachments.clear();

            for (auto& slider : sliders)
                slider->setLookAndFeel (nullptr);
        }

        void paint (juce::Graphics& g) override
        {
            g.drawImageAt (background, 0, 0);
        }

        /** The background alone, for comparison. */
        juce::Image background;

        /** Every piece on the panel. */
        std::vector<juce::Component*> pieces;

        /** The knobs, for showing one's value bubble. */
        std::vector<FadeinPopupSlider*> knobs;

    private:
        void addFader (juce::LookAndFeel& look, const juce::String& id, const juce::String& suffix, juce::Rectangle<int> bounds, juce::Rectangle<int> labelBounds)
        {
            auto slider = std::make_unique<juce::Slider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);

            // A value away from the default, so that attaching is a change the label shows.
            slider->setRange (-100.0, 100.0);
            slider->setValue (0.1, juce::dontSendNotification);

            auto label = std::make_unique<SliderAttachedLabel> (*slider);
            label->setBounds (labelBounds);
            addAndMakeVisible (*label);
            pieces.push_back (label.get());
            labels.push_back (std::move (label));

            place (std::move (slider), look, id, suffix, bounds);
        }

        void addKnob (juce::LookAndFeel& look, const juce::String& id, const juce::String& suffix, juce::Rectangle<int> bounds)
        {
            auto knob = std::make_unique<FadeinPopupSlider>();
            knobs.push_back (knob.get());
            place (std::move (knob), look, id, suffix, bounds);
        }

        void place (std::unique_ptr<juce::Slider> slider, juce::LookAndFeel& look, const juce::String& id, const juce::String& suffix, juce::Rectangle<int> bounds)
        {
            slider->setLookAndFeel (&look);
            slider->setTextValueSuffix (suffix);
            slider->setBounds (bounds);
            addAndMakeVisible (*slider);
            pieces.push_back (slider.get());
            sliderBindings.emplace_back (id, slider.get());
            sliders.push_back (std::move (slider));
        }

        void addPushButton (const juce::String& name, const char* data, int size, juce::Rectangle<int> bounds)
        {
            auto button = std::make_unique<DuverAdirazoSimpleButton> (name);
            button->image = EmbeddedArtwork::picture (data, size);
            button->setBounds (bounds);
            addAndMakeVisible (*button);
            pieces.push_back (button.get());
            buttons.push_back (std::move (button));
        }

        void addSwitch (std::unique_ptr<ImageToggleButton> button, const juce::Image& picture, const juce::String& id, juce::Rectangle<int> bounds)
        {
            button->image = picture;
            button->setBounds (bounds);
            addAndMakeVisible (*button);
            pieces.push_back (button.get());
            buttonBindings.emplace_back (id, button.get());
            buttons.push_back (std::move (button));
        }

        CustomLookAndFeelA lookA;
        CustomLookAndFeelB lookB;
        CustomLookAndFeelC lookC;
        CustomLookAndFeelD lookD;
        CustomLookAndFeelE lookE;
        CustomLookAndFeel2A look2A;
        CustomLookAndFeel2B look2B;
        CustomLookAndFeel2C look2C;
        CustomLookAndFeel2D look2D;
        CustomLookAndFeel2E look2E;
        CustomLookAndFeel2F look2F;
        CustomLookAndFeel2G look2G;

        std::vector<std::unique_ptr<juce::Slider>> sliders;
        std::vector<std::unique_ptr<SliderAttachedLabel>> labels;
        std::vector<std::unique_ptr<juce::Button>> buttons;
        MeterComponent meter;

        std::vector<std::pair<juce::String, juce::Slider*>> sliderBindings;
        std::vector<std::pair<juce::String, juce::Button*>> buttonBindings;
        std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;
        std::vector<std::unique_ptr<ButtonAttachment>> buttonAttachments;
    };

    void writePng (const juce::Image& picture, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, stream));
    }
} // namespace

// Every piece draws something of its own at its place on the panel: a picture that failed to
// decode, or a piece bound to the wrong picture size, leaves the bare panel there.
TEST (EditorPanel, EveryPieceDrawsAtItsPlace)
{
    RuvidedorAudioProcessor processor;

    // A setting that shows lit and unlit states and moved controls.
    setParameter (processor, "bitrateKnob", 12.0f);
    setParameter (processor, "sampleRatioKnob", 0.6f);
    setParameter (processor, "driveKnob", 0.8f);
    setParameter (processor, "lpfKnob", 8000.0f);
    setParameter (processor, "lpfPower", 1.0f);
    setParameter (processor, "inputGainKnob", -6.0f);
    setParameter (processor, "mixGainKnob", 75.0f);
    setParameter (processor, "typeAbutton", 0.0f);
    setParameter (processor, "typeCbutton", 1.0f);
    processor.leftLevel.peak = 0.55f;
    processor.rightLevel.peak = 0.7f;

    PanelWithPieces panel (processor);
    ASSERT_TRUE (panel.background.isValid());

    // Show the low-pass cut-off's value bubble, its fade-in run to the end.
    auto* lowPassCutoff = panel.knobs.front();
    lowPassCutoff->mouseEnter (testhelpers::mouseEventFor (*lowPassCutoff));
    lowPassCutoff->getPopup().animator.cancelAllAnimations (true);

    const auto full = renderAt (panel, 1.0f);

    for (auto* piece : panel.pieces)
    {
        SCOPED_TRACE (piece->getName() + " at " + piece->getBounds().toString());
        const auto area = piece->getBounds().getIntersection (panel.getLocalBounds());
        int changed = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (full.getPixelAt (x, y) != panel.background.getPixelAt (x, y))
                    ++changed;

        EXPECT_GT (changed, area.getWidth() * area.getHeight() / 200);
    }

    const auto folder = juce::SystemStats::getEnvironmentVariable ("VANTREL3_EDITOR_SCREENSHOT_DIR", {});

    if (folder.isNotEmpty())
    {
        const juce::File out (folder);
        out.createDirectory();
        writePng (full, out.getChildFile ("editor-screenshot.png"));
        writePng (renderAt (panel, 0.5f), out.getChildFile ("editor-screenshot-half.png"));
    }

    lowPassCutoff->mouseExit (testhelpers::mouseEventFor (*lowPassCutoff));
}
