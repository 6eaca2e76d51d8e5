// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EmbeddedArtwork.h"

#include <EditorAssets.h>

namespace EmbeddedArtwork
{
    juce::Image picture (const char* data, int size)
    {
        // Further calls with the same bytes reuse the decoded image while the cache still holds
        // it.
        return juce::ImageCache::getFromMemory (data, size);
    }

    juce::Typeface::Ptr valueDisplayTypeface()
    {
        // The compiled-in font's byte count is cast to size_t, the length type
        // createSystemTypefaceFor takes.
        return juce::Typeface::createSystemTypefaceFor (EditorAssets::valueDisplayFont,
            static_cast<size_t> (EditorAssets::valueDisplayFontSize));
    }
} // namespace EmbeddedArtwork
