// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "presets/PresetFileDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The preset dialogs on juce::FileChooser, opened asynchronously (plug-ins on Linux cannot run a
    modal loop). One dialog is open at a time; a request made while one is open is answered at
    once as dismissed.
*/
class NativePresetFileDialogs : public PresetFileDialogs
{
public:
    NativePresetFileDialogs() = default;

    /** Closes an open dialog; its completion is then never called. Message thread. */
    ~NativePresetFileDialogs() override;

    /** Opens a save dialog (save mode, files selectable, overwrite warning). Message thread. */
    void chooseSaveFile (const Request& request, Completion completion) override;

    /** Opens an open dialog (open mode, files selectable). Message thread. */
    void chooseOpenFile (const Request& request, Completion completion) override;

private:
    void launch (const Request& request, int flags, Completion completion);
    void answer (const juce::File& chosen);

    // The chooser must outlive its asynchronous callback, so it is kept until the next dialog
    // replaces it or this object goes.
    std::unique_ptr<juce::FileChooser> chooser;

    /** The open dialog's completion; empty while no dialog is open. */
    Completion pending;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativePresetFileDialogs)
};
