// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the editor window headless, as a freshly built plug-in shows it on first opening, into a
// PNG file: the reference the Standalone's real window is compared with.
//
//   vantrel3_editor_snapshot <out.png>
//
// HOME and XDG_CONFIG_HOME are the caller's: give it the same fresh ones the Standalone gets.
#include "editor/RuvidedorAudioProcessorEditor.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: vantrel3_editor_snapshot <out.png>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    RuvidedorAudioProcessor processor;
    RuvidedorAudioProcessorEditor editor (processor);
    const auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    out.deleteFile();
    juce::FileOutputStream stream (out);

    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (picture, stream))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }

    std::cout << picture.getWidth() << " x " << picture.getHeight() << " -> " << out.getFullPathName() << "\n";
    return 0;
}
