// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

/**
    Counts heap allocations and releases made by the current thread while armed.

    The test executable replaces the global allocation functions (every form of operator new and
    delete, and malloc, calloc, realloc, free and the aligned C allocators, since JUCE's buffers
    allocate with malloc). Only the arming thread is counted, so JUCE's background threads (for
    instance the convolution loaders) may allocate freely meanwhile.
*/
struct AllocationCounter
{
    /** Counts of one armed span. */
    struct Counts
    {
        long allocations = 0;
        long releases = 0;
        std::size_t firstAllocationSize = 0;
    };

    /** Starts counting on the calling thread from zero. */
    static void arm() noexcept;

    /** Stops counting on the calling thread and returns what was counted since arm(). */
    static Counts disarm() noexcept;
};
