// SPDX-License-Identifier: GPL-3.0-or-later
// The empty factory preset bank, linked only by the tool that makes the real one: the tool builds
// the processor, whose preset manager asks for the bank before the bank exists.
#include "presets/FactoryPresetBank.h"

int FactoryPresetBank::getNumPresets() noexcept
{
    return 0;
}

FactoryPresetBank::Preset FactoryPresetBank::getPreset (int) noexcept
{
    return {};
}
