#include "editor/RuvidedorAudioProcessorEditor.h"

#include "editor/EmbeddedArtwork.h"
#include "editor/FadeinPopupSlider.h"
#include "editor/ImageToggleButton.h"
#include "editor/QualityMenu.h"

#include <EditorAssets.h>

RuvidedorAudioProcessorEditor::RuvidedorAudioProcessorEditor (RuvidedorAudioProcessor& processorToUse)
    : RuvidedorAudioProcessorEditor (processorToUse, EditorSettings::defaultFile())
{
}

RuvidedorAudioProcessorEditor::RuvidedorAudioProcessorEditor (RuvidedorAudioProcessor& processorToUse, const juce::File& settingsFile)
    : juce::AudioProcessorEditor (processorToUse)
    , background (EmbeddedArtwork::picture (EditorAssets::backgroundPanel, EditorAssets::backgroundPanelSize))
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

    auto& limits = *getConstrainer();
    limits.setFixedAspectRatio (static_cast<double> (ControlTable::baseWidth) / ControlTable::baseHeight);
    limits.setSizeLimits (ControlTable::minimumWidth, ControlTable::minimumHeight, ControlTable::baseWidth, ControlTable::baseHeight);
    setResizable (true, true);

    const auto size = ControlTable::sizeForRatio (settings.getSizeRatio());
    setSize (size.getWidth(), size.getHeight());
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
        slider = std::make_unique<juce::Slider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);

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
void RuvidedorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x00000000));
    g.setColour (juce::Colours::black);
    g.drawImage (background, 0, 0, getWidth(), getHeight(), 0, 0, ControlTable::baseWidth, ControlTable::baseHeight);
}

void RuvidedorAudioProcessorEditor::resized()
{
    // Only the width counts: a host that ignores the aspect ratio does not change the scale.
    const auto ratio = static_cast<double> (getWidth()) / ControlTable::baseWidth;
    settings.setSizeRatio (ratio);

    const auto transform = juce::AffineTransform::scale (static_cast<float> (ratio));

    for (const auto& control : placed)
    {
        control.component->setBounds (control.bounds);
        control.component->setTransform (transform);
    }
}

//==============================================================================
juce::AudioProcessorEditor* createRuvidedorEditor (RuvidedorAudioProcessor& processor)
{
    return new RuvidedorAudioProcessorEditor (processor);
}
