// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FilmStripComponent.h"

#include "editor/ImageRegion.h"

FilmStripComponent::FilmStripComponent (std::atomic<float>& valueToShow, float opacityToUse)
    : value (valueToShow)
    , opacity (opacityToUse)
{
}

FilmStripComponent::~FilmStripComponent() = default;

void FilmStripComponent::paint (juce::Graphics& g)
{
    // Without a picture or a frame count there are no frames to cut.
    if (! image.isValid() || numFrames == 0)
        return;

    const auto frames = static_cast<int> (numFrames);
    const auto frame = currentFrame();
    // This is recorded so that timerCallback repaints only when the level reaches another frame.
    // Its starting value of -1 makes the first check repaint.
    shownFrame = frame;
    // With integer division, a 1290-row picture with 129 frames gives 10 rows a frame. Any
    // leftover rows at the bottom are never drawn.
    const auto frameHeight = image.getHeight() / frames;

    g.setOpacity (opacity);
    drawImageRegion (g, image, { 0, frame * frameHeight, image.getWidth(), frameHeight }, getLocalBounds());
}

int FilmStripComponent::currentFrame() const
{
    if (numFrames == 0)
        return 0;

    const auto frames = static_cast<int> (numFrames);
    const auto level = juce::jmax (0.0f, value.load());
    // For example, with 10 frames a level of 0.37 gives int (3.7) = 3. A level of 1.2 gives 12,
    // clamped to 9.
    return juce::jmin (static_cast<int> (level * static_cast<float> (frames)), frames - 1);
}

void FilmStripComponent::timerCallback()
{
    // An unchanged frame would paint the same pixels again: a meter on silence costs nothing.
    if (currentFrame() != shownFrame)
        repaint();
}
