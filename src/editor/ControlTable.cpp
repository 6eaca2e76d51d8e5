// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ControlTable.h"

#include "editor/KnobLooks.h"

#include <EditorAssets.h>

#include <cmath>

namespace ControlTable
{
    namespace
    {
        // Holds one Control row per editor control, built once on first use, with fader, knob and
        // button helpers that fill the fields each kind needs. find walks that table by component
        // name, labelName derives a fader label's name, and sizeForRatio turns a stored size ratio
        // into a window size within the resize limits. Each slider row stores a makeLook<Look>
        // function pointer, not a LookAndFeel object, so the table owns no looks, and every call
        // builds a new one that the caller then owns.
        template <typename Look>
        std::unique_ptr<juce::LookAndFeel> makeLook()
        {
            return std::make_unique<Look>();
        }

        // Uses id as both component name and parameter ID, so a fader is found by its parameter
        // ID; there is no picture and no title, since a bound control is announced by its
        // parameter's name.
        Control fader (const char* id, juce::Rectangle<int> bounds, juce::Rectangle<int> label, const char* suffix, std::unique_ptr<juce::LookAndFeel> (*look)())
        {
            return { Kind::fader, id, id, bounds, {}, suffix, label, look, {} };
        }

        // Like a fader but with empty label bounds, because a knob shows its value in a bubble and
        // has no separate label.
        Control knob (const char* id, juce::Rectangle<int> bounds, const char* suffix, std::unique_ptr<juce::LookAndFeel> (*look)())
        {
            return { Kind::knob, id, id, bounds, {}, suffix, {}, look, {} };
        }

        // Name and parameter ID are separate here: push buttons pass an empty ID, and switches and
        // keys pass IDs that differ from their component names; makeLook stays null because
        // buttons draw their picture.
        Control button (Kind kind, const char* name, const char* id, juce::Rectangle<int> bounds, const char* data, int size, const char* title = "")
        {
            return { kind, name, id, bounds, { data, size }, {}, {}, nullptr, title };
        }

        std::vector<Control> buildTable()
        {
            using namespace EditorAssets;

            return {
                fader ("bitrateKnob", { 166, 296, 143, 474 }, { 150, 224, 200, 40 }, "", makeLook<CustomLookAndFeelA>),
                fader ("sampleRatioKnob", { 376, 296, 142, 474 }, { 358, 224, 200, 40 }, " Hz ", makeLook<CustomLookAndFeelB>),
                fader ("shiftKnob", { 587, 296, 142, 474 }, { 565, 224, 200, 40 }, "", makeLook<CustomLookAndFeelC>),
                fader ("driveKnob", { 799, 296, 142, 474 }, { 770, 224, 200, 40 }, "", makeLook<CustomLookAndFeelD>),
                fader ("widthKnob", { 1008, 296, 142, 474 }, { 977, 224, 200, 40 }, "", makeLook<CustomLookAndFeelE>),

                knob ("lpfKnob", { 1329, 276, 153, 153 }, " Hz", makeLook<CustomLookAndFeel2A>),
                knob ("lpfresKnob", { 1592, 201, 155, 154 }, "", makeLook<CustomLookAndFeel2B>),
                knob ("hpfKnob", { 1328, 643, 154, 152 }, " Hz", makeLook<CustomLookAndFeel2C>),
                knob ("hpfresKnob", { 1592, 565, 155, 151 }, "", makeLook<CustomLookAndFeel2D>),
                knob ("mixGainKnob", { 1590, 885, 173, 149 }, " %", makeLook<CustomLookAndFeel2G>),
                knob ("inputGainKnob", { 1325, 935, 166, 151 }, " dB", makeLook<CustomLookAndFeel2E>),
                knob ("outputGainKnob", { 1325, 1168, 165, 151 }, " dB", makeLook<CustomLookAndFeel2F>),

                // The meter's strips draw 156 x 274 at its origin; its own bounds run past the
                // panel's right edge and are clipped there.
                { Kind::meter, "Level Meter", {}, { 1599, 1097, 1097, 274 }, {}, {}, {}, nullptr, "Level Meter" },
                { Kind::presetBrowser, "Preset Browser", {}, { 170, 1316, 350, 40 }, {}, {}, {}, nullptr, "Preset" },

                button (Kind::pushButton, "Save Button", "", { 649, 1314, 44, 44 }, savePresetIcon, savePresetIconSize, "Save Preset"),
                button (Kind::pushButton, "Delete Button", "", { 721, 1314, 44, 44 }, deletePresetIcon, deletePresetIconSize, "Delete Preset"),
                button (Kind::pushButton, "Previous Preset Button", "", { 548, 1324, 20, 25 }, previousPresetIcon, previousPresetIconSize, "Previous Preset"),
                button (Kind::pushButton, "Next Preset Button", "", { 578, 1324, 20, 25 }, nextPresetIcon, nextPresetIconSize, "Next Preset"),

                button (Kind::toggleSwitch, "hpf Button", "hpfPower", { 1458, 535, 75, 75 }, filterSwitchPicture, filterSwitchPictureSize),
                button (Kind::toggleSwitch, "lpf Button", "lpfPower", { 1736, 427, 75, 75 }, filterSwitchPicture, filterSwitchPictureSize),
                button (Kind::toggleSwitch, "disk Button", "diskPower", { 141, 1082, 618, 173 }, diskDrivePicture, diskDrivePictureSize),
                button (Kind::toggleSwitch, "poweR Button", "powerPower", { 920, 1269, 137, 137 }, powerSwitchPicture, powerSwitchPictureSize),
                button (Kind::toggleSwitch, "MpoweR Button", "MpowerPower", { 128, 847, 117, 146 }, machinePowerSwitchPicture, machinePowerSwitchPictureSize),

                button (Kind::typeKey, "typeA Button", "typeAbutton", { 248, 831, 167, 178 }, typeAButtonPicture, typeAButtonPictureSize),
                button (Kind::typeKey, "typeB Button", "typeBbutton", { 390, 831, 178, 178 }, typeBButtonPicture, typeBButtonPictureSize),
                button (Kind::typeKey, "typeC Button", "typeCbutton", { 544, 831, 178, 178 }, typeCButtonPicture, typeCButtonPictureSize),
                button (Kind::typeKey, "typeD Button", "typeDbutton", { 697, 831, 178, 178 }, typeDButtonPicture, typeDButtonPictureSize),
                button (Kind::typeKey, "typeE Button", "typeEbutton", { 848, 831, 178, 178 }, typeEButtonPicture, typeEButtonPictureSize),
                button (Kind::typeKey, "typeF Button", "typeFbutton", { 999, 831, 178, 178 }, typeFButtonPicture, typeFButtonPictureSize),
            };
        }
    } // namespace

    const std::vector<Control>& controls()
    {
        // A function-local static is built on the first call, and C++ initialises it only once
        // even when threads race. Since the table never changes afterwards, references and
        // pointers into it stay valid until exit.
        static const auto table = buildTable();
        return table;
    }

    // A linear scan returning the first match; because names are unique there is at most one, and
    // an unknown or empty name gives nullptr.
    const Control* find (const juce::String& name)
    {
        for (const auto& control : controls())
            if (control.name == name)
                return &control;

        return nullptr;
    }

    juce::String labelName (const Control& fader)
    {
        // For example, the "driveKnob" fader's label is named "driveKnob label".
        return fader.name + " label";
    }

    juce::Rectangle<int> sizeForRatio (double ratio)
    {
        // Infinity counts as not finite, so it gives the default 0.5 rather than the largest size.
        if (! std::isfinite (ratio))
            ratio = defaultSizeRatio;

        // Truncated, then kept inside the resize limits. A stored ratio is width / 1914 rounded to
        // a binary fraction, which can land a hair below the width it came from: the small
        // allowance keeps such a width from losing a pixel at every opening.
        constexpr double allowance = 1.0e-6;
        // Clamping before the multiplication keeps the products far inside int range. Ratios above
        // 1 still end at the base size through the final limit below.
        ratio = juce::jlimit (0.0, 2.0, ratio);
        // Example: a width of 1000 stores 1000 / 1914 = 0.52246...; if rounding leaves the product
        // at 999.9999999, truncation would give 999, and the allowance lifts it back to 1000.
        const auto width = static_cast<int> (ratio * baseWidth + allowance);
        const auto height = static_cast<int> (ratio * baseHeight + allowance);
        // Width and height are limited separately: ratio 0.5 gives 957 x 761, while 0.2 gives 382
        // x 304, which the limits raise to 478 x 380.
        return { juce::jlimit (minimumWidth, baseWidth, width), juce::jlimit (minimumHeight, baseHeight, height) };
    }
} // namespace ControlTable
