// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

    so only the minimum shows frame 0 and any value above it shows at least frame 1. The frame is
    copied unscaled to the slider's top-left corner; scaling the whole editor happens outside the
    look. With an empty strip nothing is drawn.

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

    /** The strip this look draws from (empty if its picture did not decode). */
    const juce::Image& getStripImage() const noexcept
    {
        return stripImage;
    }

private:
    /** The frame (0 to lastFrame) for the slider's current value. */
    int frameFor (const juce::Slider& slider) const;

    juce::Image stripImage;
    const int stripFrameWidth;
    const int stripFrameHeight;
    const std::optional<double> skewCentre;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripLookAndFeel)
};
