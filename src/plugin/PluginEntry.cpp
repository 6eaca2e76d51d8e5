// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in formats' entry point. It lives in the plug-in target, not in the core library, so
// that only the plug-in links the editor: tests and tools that build the processor themselves
// need no GUI code.
#include "editor/EditorSettings.h"
#include "editor/RuvidedorAudioProcessorEditor.h"
#include "processor/PluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto processor = std::make_unique<RuvidedorAudioProcessor>();
    processor->setEditorFactory (createRuvidedorEditor);

    // A new instance starts with the oversampling last chosen in the panel; a host restoring a
    // session then sets the session's own.
    const EditorSettings settings;
    const RuvidedorAudioProcessor::Quality defaults;
    processor->setQuality ({ settings.getPlayingOversampling (defaults.playing), settings.getOfflineOversampling (defaults.offline) });
    return processor.release();
}
