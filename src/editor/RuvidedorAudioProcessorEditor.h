// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/ControlTable.h"
#include "editor/DuverAdirazoSimpleButton.h"
#include "editor/EditorSettings.h"
#include "editor/FocusMark.h"
#include "editor/MeterComponent.h"
#include "editor/PresetBox.h"
#include "editor/PresetLookAndFeel.h"
#include "editor/ScaledPictureCache.h"
#include "editor/SliderAttachedLabel.h"
#include "processor/PluginProcessor.h"

#include <memory>
#include <vector>

/**
    The plug-in's window: the background panel with every control of ControlTable at its base
    rectangle, bound to its parameter, plus the level meter and the preset row.

    The window scales uniformly: every control keeps its base bounds and gets a transform that
    scales the panel to the largest size that fits the window, centred (PanelPlacement), so
    controls draw and take mouse drags in base pixels. A window off the panel's shape, which only
    a host imposes, shows a plain border in the panel's colour around the whole panel. The user's
    resizes stay between 478 x 380 and 1914 x 1522 at the panel's aspect ratio and are remembered
    in the editor's settings file; the next opening brings the size back, reduced to fit the
    screen it opens on.

    The background is scaled once to the window's pixel size (shared with other open editors) and
    copied as it is at every paint; after a resize it is stretched until the resize has settled
    and then scaled afresh on a worker thread, taken up when ready. Opening starts the background
    and every strip on worker threads at once, so they decode in parallel.

    Tab moves the keyboard focus from control to control (FocusMark shows where it is); the
    knobs and faders take arrow and page keys (SteppedSlider) and the switches Return. A click
    never takes the focus, so a host that keeps the keyboard for itself loses nothing.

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

    /** Draws the border and the background panel; the controls draw themselves. */
    void paint (juce::Graphics& g) override;

    /** Places every control on the panel's new scale, and records the size when it is one the
        user can choose (on the panel's aspect ratio, not while opening). */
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
    void fetchBackground (juce::Point<int> pixelSize);

    /** Has the background and every strip made on worker threads for the window's size on the
        main display, so the first paint finds them made or under way. */
    void prefetchPictures();

    /** Has the background made at wantedBackgroundSize on a worker, then takes it up. */
    void rebuildBackgroundInBackground();

    /** The background panel scaled to the window's pixel size, and the colour of the border
        around it (the panel's average colour). */
    juce::Image background;
    juce::Colour borderColour { 0xff2a2a2b };
    juce::Point<int> wantedBackgroundSize;
    SettledCall backgroundRebuild { [this]
        { rebuildBackgroundInBackground(); } };
    bool recordingSizes = false;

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

    // Above every control, so it is built (and added) after them.
    FocusMark focusMark { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RuvidedorAudioProcessorEditor)
};

/** Builds the panel editor for `processor`: the factory the plug-in's entry point installs. */
juce::AudioProcessorEditor* createRuvidedorEditor (RuvidedorAudioProcessor& processor);
