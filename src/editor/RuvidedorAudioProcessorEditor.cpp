// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/RuvidedorAudioProcessorEditor.h"

#include "editor/EmbeddedArtwork.h"
#include "editor/FadeinPopupSlider.h"
#include "editor/FilmStripLookAndFeel.h"
#include "editor/ImageToggleButton.h"
#include "editor/PanelPlacement.h"
#include "editor/QualityMenu.h"
#include "editor/SteppedSlider.h"

#include <EditorAssets.h>

RuvidedorAudioProcessorEditor::RuvidedorAudioProcessorEditor (RuvidedorAudioProcessor& processorToUse)
    : RuvidedorAudioProcessorEditor (processorToUse, EditorSettings::defaultFile())
{
}

RuvidedorAudioProcessorEditor::RuvidedorAudioProcessorEditor (RuvidedorAudioProcessor& processorToUse, const juce::File& settingsFile)
    : juce::AudioProcessorEditor (processorToUse)
    , processor (processorToUse)
    , presetBox (*processorToUse.presetManager)
    , meter (processorToUse.leftLevel, processorToUse.rightLevel)
    , settings (settingsFile)
{
    using ControlTable::Kind;

    for (const auto& row : ControlTable::controls())
    {
        switch (row.kind)
        {
            case Kind::fader:
            case Kind::knob:
                addSlider (row);
                break;

            case Kind::meter:
                addControl (meter, row.name, row.bounds, titleFor (row));
                break;

            case Kind::presetBrowser:
                presetBox.setLookAndFeel (&presetLook);
                addControl (presetBox, row.name, row.bounds, titleFor (row));
                break;

            case Kind::pushButton:
            case Kind::toggleSwitch:
            case Kind::typeKey:
                addButton (row);
                break;
        }
    }

    // Bound in table order, machine keys last and A to F: when several type parameters are on,
    // each key switched on turns the earlier ones off through the radio group, so only the last
    // stays on and the others' parameters follow.
    auto& state = *processor.parameters;

    for (const auto& row : ControlTable::controls())
    {
        if (row.parameterId.isEmpty())
            continue;

        if (auto* slider = dynamic_cast<juce::Slider*> (findControl (row.name)))
            sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, row.parameterId, *slider));
        else if (auto* button = dynamic_cast<juce::Button*> (findControl (row.name)))
            buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, row.parameterId, *button));
    }

    // A label shows text only after its slider changes; a fader whose parameter sits at the
    // slider's starting value (0) would otherwise open with an empty label.
    for (auto& label : valueLabels)
        label->showSliderValue();

    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    addChildComponent (focusMark);

    auto& limits = *getConstrainer();
    limits.setFixedAspectRatio (static_cast<double> (ControlTable::baseWidth) / ControlTable::baseHeight);
    limits.setSizeLimits (ControlTable::minimumWidth, ControlTable::minimumHeight, ControlTable::baseWidth, ControlTable::baseHeight);
    setResizable (true, true);
    setOpaque (true);

    // The remembered size, made smaller if the screen has no room for it; the reduction is the
    // screen's doing, not the user's choice, so it is not recorded.
    const auto remembered = ControlTable::sizeForRatio (settings.getSizeRatio());
    const auto size = PanelPlacement::openingSize (settings.getSizeRatio(), PanelPlacement::currentUsableArea());
    setSize (size.getWidth(), size.getHeight());
    recordingSizes = true;
    prefetchPictures();

    // A size opened as remembered is recorded as it stands (a ratio outside the limits thereby
    // comes back inside them).
    if (size == remembered)
        settings.setSizeRatio (static_cast<double> (getWidth()) / ControlTable::baseWidth);
}

RuvidedorAudioProcessorEditor::~RuvidedorAudioProcessorEditor()
{
    // The preset list is built before its look, so it lets go of the look first.
    presetBox.setLookAndFeel (nullptr);

    buttonAttachments.clear();
    sliderAttachments.clear();

    for (auto& slider : sliders)
        slider->setLookAndFeel (nullptr);
}

void RuvidedorAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
        QualityMenu::show (*this, processor, settings);
}

//==============================================================================
void RuvidedorAudioProcessorEditor::addControl (juce::Component& component, const juce::String& name, juce::Rectangle<int> bounds, const juce::String& title)
{
    component.setName (name);
    component.setTitle (title);
    addAndMakeVisible (component);
    placed.push_back ({ &component, bounds });
}

void RuvidedorAudioProcessorEditor::addSlider (const ControlTable::Control& row)
{
    std::unique_ptr<juce::Slider> slider;

    if (row.kind == ControlTable::Kind::knob)
        slider = std::make_unique<FadeinPopupSlider>();
    else
        slider = std::make_unique<SteppedSlider>();

    looks.push_back (row.makeLook());
    slider->setLookAndFeel (looks.back().get());
    slider->setTextValueSuffix (row.suffix);
    addControl (*slider, row.name, row.bounds, titleFor (row));

    if (row.kind == ControlTable::Kind::fader)
    {
        auto label = std::make_unique<SliderAttachedLabel> (*slider);
        addControl (*label, ControlTable::labelName (row), row.labelBounds, titleFor (row) + " Value");
        valueLabels.push_back (std::move (label));
    }

    sliders.push_back (std::move (slider));
}

void RuvidedorAudioProcessorEditor::addButton (const ControlTable::Control& row)
{
    const auto picture = EmbeddedArtwork::picture (row.picture.data, row.picture.size);
    std::unique_ptr<juce::Button> button;

    if (row.kind == ControlTable::Kind::pushButton)
    {
        auto pushButton = std::make_unique<DuverAdirazoSimpleButton> (row.name);
        pushButton->image = picture;

        if (row.name == "Save Button")
            pushButton->onClick = [this]
            { presetBox.savePreset(); };
        else if (row.name == "Delete Button")
            pushButton->onClick = [this]
            { presetBox.deleteCurrentPreset(); };
        else if (row.name == "Previous Preset Button")
            pushButton->onClick = [this]
            { presetBox.selectPreviousPreset(); };
        else if (row.name == "Next Preset Button")
            pushButton->onClick = [this]
            { presetBox.selectNextPreset(); };

        button = std::move (pushButton);
    }
    else if (row.kind == ControlTable::Kind::typeKey)
    {
        auto key = std::make_unique<Machinetogglebutton> (row.name);
        key->image = picture;
        key->setClickingTogglesState (true);
        key->setRadioGroupId (ControlTable::typeKeyRadioGroup);
        button = std::move (key);
    }
    else
    {
        // Each switch shows its own parameter and nothing else.
        auto toggle = std::make_unique<Retrotogglebutton> (row.name);
        toggle->image = picture;
        button = std::move (toggle);
    }

    button->setMouseClickGrabsKeyboardFocus (false);
    addControl (*button, row.name, row.bounds, titleFor (row));
    buttons.push_back (std::move (button));
}

juce::String RuvidedorAudioProcessorEditor::titleFor (const ControlTable::Control& row) const
{
    if (row.parameterId.isNotEmpty())
        if (auto* parameter = processor.parameters->getParameter (row.parameterId))
            return parameter->getName (64);

    return row.title;
}

juce::Component* RuvidedorAudioProcessorEditor::findControl (const juce::String& name) const
{
    for (const auto& control : placed)
        if (control.component->getName() == name)
            return control.component;

    return nullptr;
}

//==============================================================================
namespace
{
    ScaledPictureCache::Source backgroundSource()
    {
        return ScaledPictureCache::decoding (VANTREL3_EMBEDDED_SIZES (backgroundPanel), 1);
    }

    /** Screen pixels per window pixel on the main display (1 without a display). */
    float mainDisplayScale()
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return static_cast<float> (display != nullptr ? display->scale : 1.0) * juce::Desktop::getInstance().getGlobalScaleFactor();
    }

    /** The background's size in screen pixels for a panel shown over `panel` at `pixelScale`. */
    juce::Point<int> backgroundPixels (juce::Rectangle<float> panel, float pixelScale)
    {
        return { juce::roundToInt (panel.getWidth() * pixelScale), juce::roundToInt (panel.getHeight() * pixelScale) };
    }
} // namespace

void RuvidedorAudioProcessorEditor::prefetchPictures()
{
    const auto placement = PanelPlacement::place (getWidth(), getHeight());
    const auto displayScale = mainDisplayScale();
    const auto wanted = backgroundPixels (placement.panelArea(), displayScale);

    if (wanted.x > 0 && wanted.y > 0)
        ScaledPictureCache::prepare (EditorAssets::backgroundPanel, backgroundSource(), 1, wanted);

    for (auto& look : looks)
        if (auto* strip = dynamic_cast<FilmStripLookAndFeel*> (look.get()))
            strip->prefetch (placement.scale * displayScale);
}

void RuvidedorAudioProcessorEditor::rebuildBackgroundInBackground()
{
    ScaledPictureCache::prepare (EditorAssets::backgroundPanel, backgroundSource(), 1, wantedBackgroundSize, [editor = juce::Component::SafePointer<RuvidedorAudioProcessorEditor> (this), size = wantedBackgroundSize]
        {
            // The window may be closed, or already waiting for another size.
            if (editor == nullptr || editor->wantedBackgroundSize != size)
                return;

            editor->fetchBackground (size);
            editor->repaint(); });
}

void RuvidedorAudioProcessorEditor::fetchBackground (juce::Point<int> pixelSize)
{
    background = ScaledPictureCache::get (EditorAssets::backgroundPanel, backgroundSource(), 1, pixelSize).picture;

    if (! background.isValid())
        return;

    // The border continues the panel: its average colour, from a sparse grid of its pixels.
    const juce::Image::BitmapData pixels (background, juce::Image::BitmapData::readOnly);
    const auto step = juce::jmax (1, juce::jmin (pixels.width, pixels.height) / 64);
    double red = 0.0, green = 0.0, blue = 0.0, count = 0.0;

    for (int y = 0; y < pixels.height; y += step)
        for (int x = 0; x < pixels.width; x += step)
        {
            const auto colour = pixels.getPixelColour (x, y);
            red += colour.getRed();
            green += colour.getGreen();
            blue += colour.getBlue();
            count += 1.0;
        }

    borderColour = juce::Colour (static_cast<juce::uint8> (red / count), static_cast<juce::uint8> (green / count), static_cast<juce::uint8> (blue / count));
}

void RuvidedorAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto panel = PanelPlacement::place (getWidth(), getHeight()).panelArea();
    const auto wanted = backgroundPixels (panel, g.getInternalContext().getPhysicalPixelScaleFactor());

    if (wanted.x <= 0 || wanted.y <= 0)
        return;

    // Scaled on the spot only the first time; after a resize the picture at hand is stretched
    // until the resize settles.
    if (! background.isValid())
        fetchBackground (wanted);
    else if (background.getBounds().getBottomRight() != wanted && (wanted != wantedBackgroundSize || ! backgroundRebuild.isPending()))
    {
        wantedBackgroundSize = wanted;
        backgroundRebuild.request();
    }

    g.fillAll (borderColour);

    if (! background.isValid())
        return;

    const auto exact = background.getBounds().getBottomRight() == wanted;
    g.setImageResamplingQuality (exact ? juce::Graphics::lowResamplingQuality : juce::Graphics::mediumResamplingQuality);
    g.drawImageTransformed (background,
        juce::AffineTransform::scale (panel.getWidth() / static_cast<float> (background.getWidth()), panel.getHeight() / static_cast<float> (background.getHeight()))
            .translated (panel.getPosition()));
}

void RuvidedorAudioProcessorEditor::resized()
{
    // Only a size on the panel's shape is the user's; a host that imposes another one gets the
    // panel letterboxed, and the remembered size stays as it was.
    if (recordingSizes && PanelPlacement::hasPanelAspect (getWidth(), getHeight()))
        settings.setSizeRatio (static_cast<double> (getWidth()) / ControlTable::baseWidth);

    const auto transform = PanelPlacement::place (getWidth(), getHeight()).transform();

    for (const auto& control : placed)
    {
        control.component->setBounds (control.bounds);
        control.component->setTransform (transform);
    }

    focusMark.follow();
}

//==============================================================================
juce::AudioProcessorEditor* createRuvidedorEditor (RuvidedorAudioProcessor& processor)
{
    return new RuvidedorAudioProcessorEditor (processor);
}
