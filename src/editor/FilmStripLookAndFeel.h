// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/ScaledPictureCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/**
    A slider look that draws one frame of a film strip instead of a vector knob.

    The strip holds 129 frames of frameWidth x frameHeight stacked vertically, frame 0 (the
    minimum) at the top and frame 128 (the maximum) at the bottom. The frame for a value is chosen
    from the slider's range alone, so the slider's own skew plays no part:

        p = (value - minimum) / (maximum - minimum)
        q = p, or for a skewed look with centre c: q = p ^ (ln 0.5 / ln ((c - minimum) / range)),
            which puts the centre value on the middle of the strip
        frame = ceiling (q x 128)

    so only the minimum shows frame 0 and any value above it shows at least frame 1. The frame
    covers frameWidth x frameHeight base pixels at the slider's top-left corner.

    The strip is drawn from a copy scaled to the frame's size in screen pixels (the editor's scale
    times the display's), so a paint copies one frame without resampling it. A look on a
    compiled-in picture decodes it only to make that copy, which all editors of the process share
    (ScaledPictureCache), and decodes the smallest of its compiled-in sizes that is still at least
    as big as the copy; the decoded source is not kept. When the scale changes, the copy at
    hand is stretched until the change has settled, then the strip is scaled afresh on a worker
    thread and taken up when it is ready, so the window never stalls for it. With an empty strip
    nothing is drawn.

    The twelve looks of the editor's controls (KnobLooks.h) are this class bound to their pictures.
*/
class FilmStripLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The index of the last frame; a strip holds lastFrame + 1 frames. */
    static constexpr int lastFrame = 128;

    /** Builds a look on `strip` (which may be empty) with the given frame size in pixels. A
        `skewCentre` in the slider's units makes the look skewed around that value. */
    FilmStripLookAndFeel (juce::Image strip, int frameWidth, int frameHeight, std::optional<double> skewCentre = std::nullopt);

    /** Builds a look on a compiled-in picture, given as PNG bytes at full size first and then at
        reduced sizes; the smallest one that covers the frame size on the screen is decoded when
        first drawn. */
    FilmStripLookAndFeel (std::vector<ScaledPictureCache::Encoded> sizes, int frameWidth, int frameHeight, std::optional<double> skewCentre = std::nullopt);

    ~FilmStripLookAndFeel() override;

    /** Draws the frame for the slider's value at (x, y). The size, the proportional position and
        the rotary angles JUCE passes are not used. Message thread, inside the slider's paint. */
    void drawRotarySlider (juce::Graphics& g,
        int x,
        int y,
        int width,
        int height,
        float sliderPosProportional,
        float rotaryStartAngle,
        float rotaryEndAngle,
        juce::Slider& slider) override;

    /** Starts making the strip for a screen of `pixelScale` screen pixels per base pixel on a
        worker thread, so the first paint finds it made (or waits only for the rest of it). Does
        nothing for a look on a picture it holds. Message thread. */
    void prefetch (float pixelScale);

    /** The strip at full size, decoded afresh (empty if its picture does not decode). */
    juce::Image decodeStrip() const;

    /** The strip as last scaled for drawing (invalid before the first paint). */
    const ScaledPictureCache::Scaled& getScaledStrip() const noexcept
    {
        return scaledStrip;
    }

private:
    /** The frame (0 to lastFrame) for the slider's current value. */
    int frameFor (const juce::Slider& slider) const;

    /** Makes scaledStrip the strip with frames of `pixelSize`. */
    void scaleStrip (juce::Point<int> pixelSize);

    /** The frame size in screen pixels at `pixelScale`. */
    juce::Point<int> frameSizeAt (float pixelScale) const;

    /** The compiled-in strip's source for the picture cache. */
    ScaledPictureCache::Source source() const;

    /** Has the strip made at `wantedFrameSize` on a worker, then takes it up and repaints. */
    void rescaleInBackground();

    const juce::Image heldStrip;
    const std::vector<ScaledPictureCache::Encoded> stripSizes;
    ScaledPictureCache::Scaled scaledStrip;
    juce::Point<int> wantedFrameSize;
    juce::Component::SafePointer<juce::Component> lastSlider;
    SettledCall rescale { [this]
        { rescaleInBackground(); } };

    const int stripFrameWidth;
    const int stripFrameHeight;
    const std::optional<double> skewCentre;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripLookAndFeel)
};
