// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "presets/PresetFileDialogs.h"

#include <utility>
#include <vector>

/**
    Preset file dialogs that a test answers: every request is recorded and stays open until the
    test answers it, the way a native dialog answers later.
*/
class ScriptedPresetFileDialogs : public PresetFileDialogs
{
public:
    /** One request made to the dialogs. */
    struct Call
    {
        bool isSave = false;
        Request request;
        Completion completion;
    };

    void chooseSaveFile (const Request& request, Completion completion) override
    {
        calls.push_back ({ true, request, std::move (completion) });
    }

    void chooseOpenFile (const Request& request, Completion completion) override
    {
        calls.push_back ({ false, request, std::move (completion) });
    }

    /** Answers the latest request with chosen (juce::File() = dismissed). Each request is
        answered at most once. */
    void answer (const juce::File& chosen)
    {
        jassert (! calls.empty() && calls.back().completion != nullptr);
        auto completion = std::exchange (calls.back().completion, nullptr);
        completion (chosen);
    }

    /** Every request so far, oldest first. */
    std::vector<Call> calls;
};
