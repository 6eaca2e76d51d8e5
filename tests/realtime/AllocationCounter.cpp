// SPDX-License-Identifier: GPL-3.0-or-later
#include "realtime/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

// glibc's own allocator entry points: the replacements below count, then forward to these.
extern "C"
{
    // The replacements call these directly rather than malloc or free, so forwarding never
    // re-enters the counting wrappers below.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
    // Plain thread-locals of the executable: constant-initialised, so touching them never
    // allocates, even from inside malloc.
    thread_local bool armed = false;
    thread_local AllocationCounter::Counts counts;

    // Only counts while the calling thread is armed. The post-increment records the size of the
    // first allocation of each span, when the count was still 0.
    void noteAllocation (std::size_t size) noexcept
    {
        if (! armed)
            return;

        if (counts.allocations++ == 0)
            counts.firstAllocationSize = size;
    }

    // Null releases are not counted, since freeing null releases nothing.
    void noteRelease (void* pointer) noexcept
    {
        if (armed && pointer != nullptr)
            ++counts.releases;
    }

    // A size of 0 becomes 1, so operator new still returns a distinct non-null pointer. Failure
    // throws std::bad_alloc, as throwing new must.
    void* allocate (std::size_t size)
    {
        noteAllocation (size);

        if (auto* pointer = __libc_malloc (size == 0 ? 1 : size))
            return pointer;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        noteAllocation (size);

        // The alignment enum is passed to memalign as a plain byte count.
        if (auto* pointer = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
            return pointer;

        throw std::bad_alloc();
    }

    void release (void* pointer) noexcept
    {
        noteRelease (pointer);
        __libc_free (pointer);
    }
} // namespace

void AllocationCounter::arm() noexcept
{
    // Counts are reset before arming, so each span starts from zero. Only the calling thread's
    // copies change.
    counts = {};
    armed = true;
}

AllocationCounter::Counts AllocationCounter::disarm() noexcept
{
    // Disarming first means nothing after this point is counted. The Counts struct is returned by
    // value.
    armed = false;
    return counts;
}

//==============================================================================
// C allocation functions.
extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        noteAllocation (size);
        // Unlike operator new, a size of 0 is passed through to libc unchanged.
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        // The recorded size is the product of count and size, the total number of bytes requested.
        noteAllocation (count * size);
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size) noexcept
    {
        // A realloc counts as one allocation, whatever the sizes, and never as a release of the
        // old block.
        noteAllocation (size);
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer) noexcept
    {
        // Routed through release so that C frees are counted like operator delete.
        release (pointer);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation (size);
        // aligned_alloc and memalign both forward to the same libc memalign.
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation (size);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation (size);
        // On failure, ENOMEM is returned and *result is left untouched. On success, 0 is returned.
        auto* pointer = __libc_memalign (alignment, size);

        if (pointer == nullptr)
            return ENOMEM;

        *result = pointer;
        return 0;
    }
}

//==============================================================================
// Every replaceable form of the global operator new and delete.
void* operator new (std::size_t size)
{
    // Every throwing form goes through allocate or allocateAligned, so each call counts exactly
    // once.
    return allocate (size);
}

void* operator new[] (std::size_t size)
{
    return allocate (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn the std::bad_alloc from allocate into a null return.
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

// Every delete form ignores its size and alignment arguments, because libc free needs neither.
// Each one counts as one release.
void operator delete (void* pointer) noexcept
{
    release (pointer);
}

void operator delete[] (void* pointer) noexcept
{
    release (pointer);
}

void operator delete (void* pointer, std::size_t) noexcept
{
    release (pointer);
}

void operator delete[] (void* pointer, std::size_t) noexcept
{
    release (pointer);
}

void operator delete (void* pointer, const std::nothrow_t&) noexcept
{
    release (pointer);
}

void operator delete[] (void* pointer, const std::nothrow_t&) noexcept
{
    release (pointer);
}

void operator delete (void* pointer, std::align_val_t) noexcept
{
    release (pointer);
}

void operator delete[] (void* pointer, std::align_val_t) noexcept
{
    release (pointer);
}

void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept
{
    release (pointer);
}

void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept
{
    release (pointer);
}

void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (pointer);
}

void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (pointer);
}
