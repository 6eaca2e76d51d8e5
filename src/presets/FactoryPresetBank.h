// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/**
    The factory presets built into the program: preset file bytes made at build time from the
    table in assets/presets through the processor's own state code.

    The core only declares this; the program links the bank itself (or, for the tool that makes
    the bank, an empty one), so the core can be built before its own presets exist.
*/
namespace FactoryPresetBank
{
    /** One factory preset: its name (the file name without extension) and its file's bytes. */
    struct Preset
    {
        const char* name = nullptr;
        const char* data = nullptr;
        int size = 0;
    };

    /** How many presets the bank holds. Any thread. */
    int getNumPresets() noexcept;

    /** The preset at an index (0 to getNumPresets() - 1), in the table's order. Any thread. */
    Preset getPreset (int index) noexcept;
} // namespace FactoryPresetBank
