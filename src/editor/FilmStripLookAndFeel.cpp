// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FilmStripLookAndFeel.h"

#include <cmath>

FilmStripLookAndFeel::FilmStripLookAndFeel (juce::Image strip, int frameWidthToUse, int frameHeightToUse, std::optional<double> skewCentreToUse)
    : heldStrip (std::move (strip))
    , stripFrameWidth (frameWidthToUse)
    , stripFrameHeight (frameHeightToUse)
    , skewCentre (skewCentreToUse)
{
}

FilmStripLookAndFeel::FilmStripLookAndFeel (std::vector<ScaledPictureCache::Encoded> sizes, int frameWidthToUse, int frameHeightToUse, std::optional<double> skewCentreToUse)
    : stripSizes (std::move (sizes))
    , stripFrameWidth (frameWidthToUse)
    , stripFrameHeight (frameHeightToUse)
    , skewCentre (skewCentreToUse)
{
}

juce::Image FilmStripLookAndFeel::decodeStrip() const
{
    if (stripSizes.empty())
        return heldStrip;

    return juce::ImageFileFormat::loadFrom (stripSizes.front().data, static_cast<size_t> (stripSizes.front().size));
}

void FilmStripLookAndFeel::scaleStrip (juce::Point<int> pixelSize)
{
    constexpr int frames = lastFrame + 1;

    // A picture of the wrong height would cut its frames at the wrong rows: draw nothing.
    if (stripSizes.empty())
    {
        const auto fits = heldStrip.isValid() && heldStrip.getHeight() == frames * stripFrameHeight;
        scaledStrip = fits ? ScaledPictureCache::trimmed (ScaledPictureCache::scaleFrames (heldStrip, frames, pixelSize), frames) : ScaledPictureCache::Scaled();
        return;
    }

    const auto full = ScaledPictureCache::encodedSize (stripSizes.front());

    if (full.y != frames * stripFrameHeight)
    {
        scaledStrip = {};
        return;
    }

    scaledStrip = ScaledPictureCache::get (stripSizes.front().data, source(), frames, pixelSize);
}

ScaledPictureCache::Source FilmStripLookAndFeel::source() const
{
    return ScaledPictureCache::decoding (stripSizes, lastFrame + 1);
}

juce::Point<int> FilmStripLookAndFeel::frameSizeAt (float pixelScale) const
{
    return { juce::roundToInt (static_cast<float> (stripFrameWidth) * pixelScale), juce::roundToInt (static_cast<float> (stripFrameHeight) * pixelScale) };
}

void FilmStripLookAndFeel::prefetch (float pixelScale)
{
    const auto size = frameSizeAt (pixelScale);

    if (! stripSizes.empty() && size.x > 0 && size.y > 0)
        ScaledPictureCache::prepare (stripSizes.front().data, source(), lastFrame + 1, size);
}

void FilmStripLookAndFeel::rescaleInBackground()
{
    if (stripSizes.empty())
    {
        scaleStrip (wantedFrameSize);

        if (lastSlider != nullptr)
            lastSlider->repaint();

        return;
    }

    ScaledPictureCache::prepare (stripSizes.front().data, source(), lastFrame + 1, wantedFrameSize, [look = juce::WeakReference<juce::LookAndFeel> (this), size = wantedFrameSize]
        {
            // The look may be gone with its editor, or already waiting for another size.
            auto* self = static_cast<FilmStripLookAndFeel*> (look.get());

            if (self == nullptr || self->wantedFrameSize != size)
                return;

            self->scaleStrip (size);

            if (self->lastSlider != nullptr)
                self->lastSlider->repaint(); });
}

FilmStripLookAndFeel::~FilmStripLookAndFeel() = default;

int FilmStripLookAndFeel::frameFor (const juce::Slider& slider) const
{
    const auto minimum = slider.getMinimum();
    const auto range = slider.getMaximum() - minimum;
    auto proportion = (slider.getValue() - minimum) / range;

    if (skewCentre.has_value())
    {
        // The exponent is rounded to single precision on purpose: values that fall exactly on a
        // frame boundary depend on it, and the knob strips were laid out with that exponent.
        const auto exponent = static_cast<float> (std::log (0.5) / std::log ((*skewCentre - minimum) / range));
        proportion = std::pow (proportion, static_cast<double> (exponent));
    }

    const auto frame = std::ceil (proportion * lastFrame);

    // A degenerate range or a value outside it gives no sensible frame; keep to the strip.
    if (! std::isfinite (frame))
        return 0;

    return juce::jlimit (0, lastFrame, static_cast<int> (frame));
}

void FilmStripLookAndFeel::drawRotarySlider (juce::Graphics& g,
    int x,
    int y,
    int,
    int,
    float,
    float,
    float,
    juce::Slider& slider)
{
    const auto wanted = frameSizeAt (g.getInternalContext().getPhysicalPixelScaleFactor());

    if (wanted.x <= 0 || wanted.y <= 0)
        return;

    // Scaled on the spot the first time; after a change of scale the strip at hand is stretched
    // until the change settles.
    if (! scaledStrip.isValid())
        scaleStrip (wanted);

    if (! scaledStrip.isValid())
        return;

    const auto scaledFrame = scaledStrip.frameSize;

    if (scaledFrame != wanted && (wanted != wantedFrameSize || ! rescale.isPending()))
    {
        wantedFrameSize = wanted;
        lastSlider = &slider;
        rescale.request();
    }

    // Only the strip's used columns are kept; the frame's left part lies before them.
    const auto& kept = scaledStrip.picture;
    const auto frame = kept.getClippedImage ({ 0, frameFor (slider) * scaledFrame.y, kept.getWidth(), scaledFrame.y });
    const auto scaleX = static_cast<float> (stripFrameWidth) / static_cast<float> (scaledFrame.x);
    const auto scaleY = static_cast<float> (stripFrameHeight) / static_cast<float> (scaledFrame.y);

    g.setImageResamplingQuality (scaledFrame == wanted ? juce::Graphics::lowResamplingQuality : juce::Graphics::mediumResamplingQuality);
    g.drawImageTransformed (frame,
        juce::AffineTransform::scale (scaleX, scaleY)
            .translated (static_cast<float> (x) + static_cast<float> (scaledStrip.left) * scaleX, static_cast<float> (y)));
}
