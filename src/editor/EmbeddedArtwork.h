// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/ScaledPictureCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The compiled-in picture EditorAssets::name at full size, then at a half and a quarter of it
    (the build embeds both reductions for the background and every film strip). Expands where
    EditorAssets.h is included. */
#define VANTREL3_EMBEDDED_SIZES(name)                                    \
    std::vector<ScaledPictureCache::Encoded>                             \
    {                                                                    \
        { EditorAssets::name, EditorAssets::name##Size },                \
            { EditorAssets::name##Half, EditorAssets::name##HalfSize },  \
        {                                                                \
            EditorAssets::name##Quarter, EditorAssets::name##QuarterSize \
        }                                                                \
    }

// The editor's compiled-in pictures and font, decoded for use.
namespace EmbeddedArtwork
{
    /** Decodes a compiled-in picture through JUCE's image cache, which shares it between all its
        users and keeps it a little while after the last one lets go. An empty image if the bytes
        do not decode. Message thread. */
    juce::Image picture (const char* data, int size);

    /** A typeface made from the compiled-in value-display font (a new one on every call); null if
        the font does not load. Message thread. */
    juce::Typeface::Ptr valueDisplayTypeface();
} // namespace EmbeddedArtwork
