// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/StateBytes.h"

#include <cstdint>
#include <cstring>

namespace
{
    // Type markers of JUCE's binary var form.
    enum Marker : std::uint8_t
    {
        // These values must match JUCE's binary var form; a different value would make the walk
        // consume different bytes from the reader.
        intMarker = 1,
        boolTrueMarker = 2,
        boolFalseMarker = 3,
        doubleMarker = 4,
        stringMarker = 5,
        int64Marker = 6,
        arrayMarker = 7,
        binaryMarker = 8,
    };

    /** Walks the bytes the way JUCE's value-tree and var readers consume them. */
    class Walker
    {
    public:
        // Only points at the bytes and does not own them, so they must outlive the walker.
        Walker (const std::uint8_t* start, size_t length) noexcept
            : data (start), size (length)
        {
        }

        // broken means a read ran past the end or a count or depth was rejected; invalid means an
        // empty type name, which still leaves the bytes consumed so far readable; valid means a
        // whole tree was walked.
        enum class Tree
        {
            broken,
            invalid,
            valid
        };

        /** One tree as the reader takes it: an empty type name makes an invalid tree, which ends
            the reading of its parent's children; a property with an empty name has no value. */
        Tree tree (int depth) noexcept
        {
            bool isEmpty = false;

            // Depth is checked before anything is read: the root is depth 0, so a tree nested 33
            // levels below it is broken and recursion stops there.
            if (depth > StateBytes::maximumDepth || ! string (isEmpty))
                return Tree::broken;

            if (isEmpty)
                return Tree::invalid;

            int numProperties = 0;

            if (! count (numProperties))
                return Tree::broken;

            for (int i = 0; i < numProperties; ++i)
            {
                if (! string (isEmpty))
                    return Tree::broken;

                // A property with an empty name is followed by no value bytes, so its value is not
                // read.
                if (! isEmpty && ! value (depth))
                    return Tree::broken;
            }

            int numChildren = 0;

            if (! count (numChildren))
                return Tree::broken;

            for (int i = 0; i < numChildren; ++i)
            {
                const auto child = tree (depth + 1);

                if (child == Tree::broken)
                    return Tree::broken;

                // An invalid child stops the child list early: children still declared after it
                // are not consumed, as with the reader, and the parent stays valid.
                if (child == Tree::invalid)
                    break;
            }

            return Tree::valid;
        }

    private:
        size_t remaining() const noexcept { return size - position; }

        bool skip (size_t numBytes) noexcept
        {
            if (numBytes > remaining())
                return false;

            position += numBytes;
            return true;
        }

        bool byte (std::uint8_t& result) noexcept
        {
            if (remaining() < 1)
                return false;

            result = data[position++];
            return true;
        }

        /** A zero-terminated string. */
        bool string (bool& isEmpty) noexcept
        {
            // The search is limited to the remaining bytes, so a string with no terminator is a
            // failed read rather than a read past the end.
            const auto* end = static_cast<const std::uint8_t*> (std::memchr (data + position, 0, remaining()));

            if (end == nullptr)
                return false;

            isEmpty = end == data + position;
            position = static_cast<size_t> (end - data) + 1;
            return true;
        }

        /** JUCE's compressed integer: a size byte (top bit: negative) and up to four bytes. */
        bool compressedInt (std::int64_t& result) noexcept
        {
            std::uint8_t sizeByte = 0;

            if (! byte (sizeByte))
                return false;

            // The low seven bits give the byte count and the top bit the sign; for example a size
            // byte of 0x82 followed by 0x10 0x00 gives a magnitude of 16 and a result of -16.
            const auto numBytes = static_cast<size_t> (sizeByte & 0x7f);

            if (numBytes > 4 || numBytes > remaining())
                return false;

            std::uint32_t magnitude = 0;

            for (size_t i = 0; i < numBytes; ++i)
                magnitude |= static_cast<std::uint32_t> (data[position + i]) << (8 * i);

            position += numBytes;
            result = (sizeByte & 0x80) != 0 ? -static_cast<std::int64_t> (magnitude) : static_cast<std::int64_t> (magnitude);
            return true;
        }

        /** A count of entries that each take at least one more byte. */
        bool count (int& result) noexcept
        {
            std::int64_t value = 0;

            // Each entry takes at least one byte, so a count larger than the bytes left cannot be
            // genuine; with 3 bytes left a count of 5 is rejected, which stops a count of a
            // billion before any loop runs.
            if (! compressedInt (value) || value < 0 || static_cast<std::uint64_t> (value) > remaining())
                return false;

            result = static_cast<int> (value);
            return true;
        }

        bool value (int depth) noexcept
        {
            std::int64_t numBytes = 0;

            if (! compressedInt (numBytes))
                return false;

            // A length of zero or less means no marker and no payload follow, so nothing more is
            // consumed.
            if (numBytes <= 0)
                return true;

            if (static_cast<std::uint64_t> (numBytes) > remaining() + 1)
                return false;

            std::uint8_t marker = 0;

            if (! byte (marker))
                return false;

            // The stated length includes the marker byte just read.
            const auto payload = static_cast<size_t> (numBytes - 1);

            switch (marker)
            {
                // Fixed-size types consume their own width whatever the stated length says: 4
                // bytes for int, 8 for double and int64.
                case intMarker:
                    return skip (4);
                case boolTrueMarker:
                case boolFalseMarker:
                    return true;
                case doubleMarker:
                case int64Marker:
                    return skip (8);
                // Arrays recurse with one more level of depth, so they share the tree's depth
                // limit and count check.
                case arrayMarker:
                {
                    int numItems = 0;

                    if (depth > StateBytes::maximumDepth || ! count (numItems))
                        return false;

                    for (int i = 0; i < numItems; ++i)
                        if (! value (depth + 1))
                            return false;

                    return true;
                }
                case stringMarker:
                case binaryMarker:
                // Strings, binary data and unknown markers all skip the stated payload.
                default:
                    return skip (payload);
            }
        }

        const std::uint8_t* data;
        size_t size;
        size_t position = 0;
    };
} // namespace

// Null or empty input is rejected before any walking.
bool StateBytes::isReadableValueTree (const void* data, size_t size) noexcept
{
    if (data == nullptr || size == 0)
        return false;

    Walker walker (static_cast<const std::uint8_t*> (data), size);
    // Only the root's result counts: bytes after the tree are not examined, and an empty root type
    // name counts as rejected.
    return walker.tree (0) == Walker::Tree::valid;
}
