// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FilmStripLookAndFeel.h"

#include <cmath>

FilmStripLookAndFeel::FilmStripLookAndFeel (juce::Image strip, int frameWidthToUse, int frameHeightToUse, std::optional<double> skewCentreToUse)
    : stripImage (std::move (strip))
    , stripFrameWidth (frameWidthToUse)
    , stripFrameHeight (frameHeightToUse)
    , skewCentre (skewCentreToUse)
{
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
    if (! stripImage.isValid())
        return;

    const auto frame = frameFor (slider);

    g.drawImage (stripImage, x, y, stripFrameWidth, stripFrameHeight, 0, frame * stripFrameHeight, stripFrameWidth, stripFrameHeight);
}
