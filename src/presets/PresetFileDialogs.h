// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The two file dialogs of the preset manager: where to save a preset, and which preset to open
    when a listed file has gone.

    Plug-ins cannot run modal loops, so a dialog answers later through its completion. The preset
    manager reaches the dialogs only through this interface, so another implementation (a test's
    scripted answers) can stand in for the native ones.
*/
class PresetFileDialogs
{
public:
    /** What a dialog shows. */
    struct Request
    {
        /** The dialog's title. */
        juce::String title;

        /** The file proposed (save) or the folder shown first (open). */
        juce::File initialFileOrFolder;

        /** Wildcard patterns of the files offered, for instance "*.rcp". */
        juce::String filters;
    };

    /** Called once with the chosen file, or with juce::File() when the dialog was dismissed. */
    using Completion = std::function<void (const juce::File& chosen)>;

    virtual ~PresetFileDialogs() = default;

    /** Asks for a file to save into, warning before an existing file is overwritten.
        Message thread. The completion runs exactly once on the message thread (usually later,
        when the user answers) and never after this object has been destroyed. */
    virtual void chooseSaveFile (const Request& request, Completion completion) = 0;

    /** Asks for an existing file to open. Same threading and completion rules as chooseSaveFile. */
    virtual void chooseOpenFile (const Request& request, Completion completion) = 0;
};
