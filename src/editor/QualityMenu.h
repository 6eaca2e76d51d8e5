// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/EditorSettings.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The small menu a right-click on the panel opens: the machine section's oversampling while
    playing and when the host renders offline, each choice with its CPU cost, the current ones
    ticked. A choice goes to the processor and is remembered in the editor's settings file as the
    choice new instances start with.
*/
namespace QualityMenu
{
    /** The menu for the current pair; choosing an entry calls `choose` with the new pair. */
    juce::PopupMenu build (RuvidedorAudioProcessor::Quality current, std::function<void (RuvidedorAudioProcessor::Quality)> choose);

    /** Opens the menu at the mouse, without a modal loop. The processor and the settings must
        outlive the menu or the editor that owns both must dismiss it (JUCE does when the target
        component goes). Message thread. */
    void show (juce::Component& target, RuvidedorAudioProcessor& processor, EditorSettings& settings);
} // namespace QualityMenu
