// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/NativePresetFileDialogs.h"

#include <utility>

// Both dialog kinds go through launch, which stores the caller's completion in pending, creates
// the chooser and opens it asynchronously; answer then hands the chooser's result to that
// completion. pending also marks a dialog as open, so a request made while it is set is answered
// at once with juce::File(), and the chooser is kept until the next dialog replaces it or this
// object goes.
NativePresetFileDialogs::~NativePresetFileDialogs() = default;

void NativePresetFileDialogs::chooseSaveFile (const Request& request, Completion completion)
{
    launch (request,
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
            | juce::FileBrowserComponent::warnAboutOverwriting,
        std::move (completion));
}

void NativePresetFileDialogs::chooseOpenFile (const Request& request, Completion completion)
{
    launch (request, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, std::move (completion));
}

void NativePresetFileDialogs::launch (const Request& request, int flags, Completion completion)
{
    if (pending != nullptr)
    {
        // The open dialog keeps its own completion; only the new request is answered, as
        // dismissed.
        completion ({});
        return;
    }

    pending = std::move (completion);
    chooser = std::make_unique<juce::FileChooser> (request.title, request.initialFileOrFolder, request.filters, true, false, nullptr);
    chooser->launchAsync (flags, [this] (const juce::FileChooser& finished)
        { answer (finished.getResult()); });
}

void NativePresetFileDialogs::answer (const juce::File& chosen)
{
    // Taken out first: the completion may open the next dialog.
    const auto completion = std::exchange (pending, nullptr);
    completion (chosen);
}
