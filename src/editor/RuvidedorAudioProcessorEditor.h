#pragma once

#include "editor/ControlTable.h"
#include "editor/DuverAdirazoSimpleButton.h"
#include "editor/EditorSettings.h"
#include "editor/MeterComponent.h"
#include "editor/PresetBox.h"
#include "editor/PresetLookAndFeel.h"
#include "editor/SliderAttachedLabel.h"
#include "processor/PluginProcessor.h"

#include <memory>
#include <vector>

/**
    The plug-in's window: the background panel with every control of ControlTable at its base
    rectangle, bound to its parameter, plus the level meter and the preset row.

    The window scales uniformly: every control keeps its base bounds and gets a transform that
    scales by width / 1914, so controls draw and take mouse drags in base pixels. The size ratio
    is kept between 478 x 380 and 1914 x 1522 at the panel's aspect ratio and remembered in the
    editor's settings file for the next opening.

    Built and destroyed by the host on the message thread; holds references into the processor,
    which outlives it.
*/
class RuvidedorAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    /** Builds every control, binds it and opens at the remembered size (see EditorSettings). */
    explicit RuvidedorAudioProcessorEditor (RuvidedorAudioProcessor& processor);

    /** Builds the editor with the settings stored in `settingsFile`. */
    RuvidedorAudioProcessorEditor (RuvidedorAudioProcessor& processor, const juce::File& settingsFile);

    ~RuvidedorAudioProcessorEditor() override;

    /** Draws the background panel stretched over the window; the controls draw themselves. */
    void paint (juce::Graphics& g) override;

    /** Scales every control to the new width and records the ratio. */
    void resized() override;

    /** A right-click on the panel (not on a control) opens the oversampling menu. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** The control named `name` in ControlTable (or a fader's value label), or null. */
    juce::Component* findControl (const juce::String& name) const;

    /** The preset list. */
    PresetBox& getPresetBox() noexcept
    {
        return presetBox;
    }

private:
    /** A control and its base rectangle, in the order they were added. */
    struct Placed
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };

    void addControl (juce::Component& component, const juce::String& name, juce::Rectangle<int> bounds, const juce::String& title);
    void addSlider (const ControlTable::Control& row);
    void addButton (const ControlTable::Control& row);
    juce::String titleFor (const ControlTable::Control& row) const;

    juce::Image background;
    RuvidedorAudioProcessor& processor;
    PresetBox presetBox;

    std::vector<std::unique_ptr<juce::LookAndFeel>> looks;
    PresetLookAndFeel presetLook;

    std::vector<std::unique_ptr<juce::Slider>> sliders;
    std::vector<std::unique_ptr<SliderAttachedLabel>> valueLabels;
    std::vector<std::unique_ptr<juce::Button>> buttons;
    MeterComponent meter;

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    std::vector<Placed> placed;
    EditorSettings settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RuvidedorAudioProcessorEditor)
};

/** Builds the panel editor for `processor`: the factory the plug-in's entry point installs. */
juce::AudioProcessorEditor* createRuvidedorEditor (RuvidedorAudioProcessor& processor);
