#include "presets/NativePresetFileDialogs.h"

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
    if (isOpen)
    {
        completion ({});
        return;
    }

    chooser = std::make_unique<juce::FileChooser> (request.title, request.initialFileOrFolder, request.filters, true, false, nullptr);
    isOpen = true;

    chooser->launchAsync (flags, [this, done = std::move (completion)] (const juce::FileChooser& finished)
        {
            isOpen = false;
            done (finished.getResult()); });
}
