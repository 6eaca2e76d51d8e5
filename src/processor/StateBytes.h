// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

/**
    Checks bytes that claim to be a value tree in JUCE's binary form before JUCE's reader sees them.

    JUCE's reader trusts the counts it finds: a child, property or array count of a billion makes it
    reserve memory for a billion entries (an integer overflow in its size arithmetic) or loop that
    many times, and nesting without end exhausts the stack. A state block or preset file comes from
    outside, so the bytes are walked first, consuming exactly what the reader would consume, and
    rejected when any count cannot fit in the bytes that are left, a read runs past the end, or
    the nesting is deeper than any state of ours.
*/
namespace StateBytes
{
    /** The deepest nesting of child trees and arrays accepted. */
    constexpr int maximumDepth = 32;

    /** True when the bytes hold one complete value tree that JUCE's reader can read safely.
        Bytes after the tree are allowed (the reader ignores them). */
    bool isReadableValueTree (const void* data, size_t size) noexcept;
} // namespace StateBytes
