// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in formats' entry point. It lives in the plug-in target, not in the core library, so
// that only the plug-in links the editor: tests and tools that build the processor themselves
// need no GUI code.
#include "editor/RuvidedorAudioProcessorEditor.h"
#include "processor/PluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto processor = std::make_unique<RuvidedorAudioProcessor>();
    processor->setEditorFactory (createRuvidedorEditor);
    return processor.release();
}
