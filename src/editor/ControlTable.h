// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    Where every control of the editor sits and what it shows: one row per control, with its kind,
    component name, parameter, base rectangle, picture, value suffix and look. The editor builds
    and lays out its controls by walking this table, and the tests read the same rows.

    Rectangles are base pixels of the 1914 x 1522 background picture. Rows are in the order the
    editor adds the controls, so a later row lies above an earlier one where they overlap (a click
    in the overlap of two machine keys goes to the right-hand one).
*/
namespace ControlTable
{
    /** The background picture's size, in base pixels. */
    constexpr int baseWidth = 1914;
    constexpr int baseHeight = 1522;

    /** The smallest window the user can resize to, in pixels. */
    constexpr int minimumWidth = 478;
    constexpr int minimumHeight = 380;

    /** The size ratio of a first opening, when nothing is stored. */
    constexpr double defaultSizeRatio = 0.5;

    /** The machine keys' radio group: switching one on switches the others off. */
    constexpr int typeKeyRadioGroup = 42;

    /** What a row builds. */
    enum class Kind
    {
        fader, ///< a vertical film-strip slider with a value label above it
        knob, ///< a rotary film-strip slider with a fading value bubble
        meter, ///< the LED-bar level meter
        presetBrowser, ///< the preset list
        pushButton, ///< a preset action button
        toggleSwitch, ///< a lamp, rocker or disk switch bound to an on/off parameter
        typeKey ///< a machine key, one of the radio group
    };

    /** A compiled-in picture. */
    struct Picture
    {
        const char* data = nullptr;
        int size = 0;
    };

    /** One control of the editor. */
    struct Control
    {
        Kind kind;

        /** The component's name; unique in the table. */
        juce::String name;

        /** The bound parameter's ID; empty for the meter, the preset browser and its buttons. */
        juce::String parameterId;

        /** Base rectangle. */
        juce::Rectangle<int> bounds;

        /** The picture of a switch, key or push button. */
        Picture picture;

        /** Text appended to a slider's value text. */
        juce::String suffix;

        /** A fader's value label, base rectangle. */
        juce::Rectangle<int> labelBounds;

        /** Builds a slider's look (its film strip decoded from the compiled-in picture). */
        std::unique_ptr<juce::LookAndFeel> (*makeLook)() = nullptr;

        /** The name screen readers announce for a control without a parameter (a bound control
            is announced by its parameter's name). */
        juce::String title;
    };

    /** Every control, in the order the editor adds them. */
    const std::vector<Control>& controls();

    /** The row named `name`, or null. */
    const Control* find (const juce::String& name);

    /** The component name of a fader's value label. */
    juce::String labelName (const Control& fader);

    /** The window size for a size ratio: 1914 x ratio by 1522 x ratio, truncated, within the
        minimum and the base size. A ratio that is not a finite number gives the default. */
    juce::Rectangle<int> sizeForRatio (double ratio);
} // namespace ControlTable
