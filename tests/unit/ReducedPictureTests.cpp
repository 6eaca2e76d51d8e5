// SPDX-License-Identifier: GPL-3.0-or-later
// The background and the film strips are compiled in at full size and reduced to a half and a
// quarter: a small window decodes the smallest that is still big enough, and what it shows must
// look like the full-size picture scaled down.
#include "editor/EmbeddedArtwork.h"
#include "editor/ScaledPictureCache.h"

#include <EditorAssets.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using ScaledPictureCache::Encoded;

    struct SizedPicture
    {
        const char* name;
        std::vector<Encoded> sizes;
        int frames;
    };

    std::vector<SizedPicture> everySizedPicture()
    {
        return {
            { "backgroundPanel", VANTREL3_EMBEDDED_SIZES (backgroundPanel), 1 },
            { "bitrateFaderStrip", VANTREL3_EMBEDDED_SIZES (bitrateFaderStrip), 129 },
            { "sampleRatioFaderStrip", VANTREL3_EMBEDDED_SIZES (sampleRatioFaderStrip), 129 },
            { "shiftFaderStrip", VANTREL3_EMBEDDED_SIZES (shiftFaderStrip), 129 },
            { "driveFaderStrip", VANTREL3_EMBEDDED_SIZES (driveFaderStrip), 129 },
            { "widthFaderStrip", VANTREL3_EMBEDDED_SIZES (widthFaderStrip), 129 },
            { "lowPassCutoffKnobStrip", VANTREL3_EMBEDDED_SIZES (lowPassCutoffKnobStrip), 129 },
            { "lowPassResonanceKnobStrip", VANTREL3_EMBEDDED_SIZES (lowPassResonanceKnobStrip), 129 },
            { "highPassCutoffKnobStrip", VANTREL3_EMBEDDED_SIZES (highPassCutoffKnobStrip), 129 },
            { "highPassResonanceKnobStrip", VANTREL3_EMBEDDED_SIZES (highPassResonanceKnobStrip), 129 },
            { "inputGainKnobStrip", VANTREL3_EMBEDDED_SIZES (inputGainKnobStrip), 129 },
            { "outputGainKnobStrip", VANTREL3_EMBEDDED_SIZES (outputGainKnobStrip), 129 },
            { "mixKnobStrip", VANTREL3_EMBEDDED_SIZES (mixKnobStrip), 129 },
        };
    }

    juce::Image decode (const Encoded& encoded)
    {
        return juce::ImageFileFormat::loadFrom (encoded.data, static_cast<size_t> (encoded.size));
    }

    /** Mean absolute difference per premultiplied channel (0 to 255, alpha included) and the
        largest difference of any channel, over rows [top, bottom) of two same-sized pictures. */
    std::pair<double, int> difference (const juce::Image& a, const juce::Image& b, int top, int bottom)
    {
        const juce::Image::BitmapData p (a, juce::Image::BitmapData::readOnly), q (b, juce::Image::BitmapData::readOnly);
        double sum = 0.0;
        int largest = 0;

        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < p.width; ++x)
            {
                const auto u = p.getPixelColour (x, y), v = q.getPixelColour (x, y);
                const int channels[] = { u.getRed() - v.getRed(), u.getGreen() - v.getGreen(), u.getBlue() - v.getBlue(), u.getAlpha() - v.getAlpha() };

                for (auto c : channels)
                {
                    sum += std::abs (c);
                    largest = std::max (largest, std::abs (c));
                }
            }

        return { sum / (4.0 * p.width * (bottom - top)), largest };
    }
} // namespace

// Each reduction holds every frame at the full frame's size divided by 2 or 4 (rounded), and
// looks like the full-size picture shrunk to that size: what a window at that scale showed
// before it had the reduction to decode. A reduction drawn from the wrong frames, shifted, or
// with its colours or transparency off fails the comparison.
TEST (ReducedPictureTest, ReductionsLookLikeTheFullPictureShrunk)
{
    for (const auto& picture : everySizedPicture())
    {
        SCOPED_TRACE (picture.name);
        ASSERT_EQ (picture.sizes.size(), 3u);
        const auto full = decode (picture.sizes[0]);
        ASSERT_TRUE (full.isValid());
        const juce::Point<int> fullFrame (full.getWidth(), full.getHeight() / picture.frames);

        for (size_t reduction = 1; reduction < picture.sizes.size(); ++reduction)
        {
            const auto divisor = 1 << reduction;
            SCOPED_TRACE (divisor);
            const auto reduced = decode (picture.sizes[reduction]);
            ASSERT_TRUE (reduced.isValid());

            const juce::Point<int> frame (juce::roundToInt (fullFrame.x / static_cast<double> (divisor)), juce::roundToInt (fullFrame.y / static_cast<double> (divisor)));
            ASSERT_EQ (reduced.getBounds(), juce::Rectangle<int> (frame.x, frame.y * picture.frames));

            const auto shrunk = ScaledPictureCache::scaleFrames (full, picture.frames, frame).convertedToFormat (juce::Image::ARGB);
            const auto shown = reduced.convertedToFormat (juce::Image::ARGB);

            // The first, middle and last frames: the ends of a control's travel and its centre.
            for (const auto index : { 0, picture.frames / 2, picture.frames - 1 })
            {
                const auto [mean, largest] = difference (shown, shrunk, index * frame.y, (index + 1) * frame.y);
                EXPECT_LT (mean, 2.5) << "frame " << index;
                EXPECT_LT (largest, 96) << "frame " << index;
            }
        }
    }
}

// The source chosen for a frame size is the smallest one the editor only ever shrinks, never
// enlarges; beyond the largest, the largest. The mix knob's frames are 173 x 149 at full size,
// 86 x 74 at half (86.5 and 74.5 round to even) and 43 x 37 at a quarter.
TEST (ReducedPictureTest, TheSmallestSourceThatCoversTheFrameIsDecoded)
{
    const auto sizes = VANTREL3_EMBEDDED_SIZES (mixKnobStrip);

    const struct
    {
        juce::Point<int> frameSize;
        size_t expected;
    } cases[] = {
        { { 173, 149 }, 0 },
        { { 87, 74 }, 0 },
        { { 86, 75 }, 0 },
        { { 86, 74 }, 1 },
        { { 44, 37 }, 1 },
        { { 43, 37 }, 2 },
        { { 1, 1 }, 2 },
        { { 400, 300 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frameSize.toString());
        EXPECT_EQ (ScaledPictureCache::smallestCovering (sizes, 129, c.frameSize).data, sizes[c.expected].data);
    }

    // Bytes that are not a PNG are never chosen; with nothing else there is nothing to decode.
    const char notAPicture[32] = "GIF89a, not what it claims";
    auto withJunk = sizes;
    withJunk.insert (withJunk.begin(), { notAPicture, static_cast<int> (sizeof (notAPicture)) });
    EXPECT_EQ (ScaledPictureCache::smallestCovering (withJunk, 129, { 1, 1 }).data, sizes[2].data);
    EXPECT_EQ (ScaledPictureCache::smallestCovering ({ { notAPicture, 32 } }, 1, { 1, 1 }).data, nullptr);
    EXPECT_EQ (ScaledPictureCache::encodedSize ({ sizes[0].data, 20 }), juce::Point<int>()) << "a header cut short";
}
