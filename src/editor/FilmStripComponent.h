// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstddef>

/**
    Shows a level written by the audio thread as one frame of a vertical picture strip.

    The level is linear amplitude: with n frames each frame stands for 1/n of full scale, so
    frame k = min (int (level x n), n - 1), a negative level counting as 0. Anything from
    (n - 1) / n upward, overs above 1.0 included, shows the last frame. The frame is stretched
    over the whole component at the opacity given to the constructor.

    Owners construct it, assign `image` and `numFrames`, start its timer (33 ms: the level is
    looked at about 30 times a second), then give it bounds and show it. The component repaints
    only when the level has moved to another frame than the one on screen.
*/
class FilmStripComponent : public juce::Component
    , public juce::Timer
{
public:
    /** Shows `valueToShow`, which must outlive the component. Loads no picture and does not
        start the timer. */
    FilmStripComponent (std::atomic<float>& valueToShow, float opacityToUse);
    ~FilmStripComponent() override;

    /** Draws the frame for the current level; nothing without a picture. Message thread. */
    void paint (juce::Graphics& g) override;

    /** Repaints the whole component if the level now falls on another frame than the one last
        painted. Message thread. */
    void timerCallback() override;

    /** The frame the current level falls on (0 when there are no frames). */
    int currentFrame() const;

    /** The film strip, frames stacked vertically with frame 0 (nothing lit) at the top. */
    juce::Image image;

    /** The number of frames in `image`; each is image height / numFrames rows high (integer
        division). */
    size_t numFrames = 0;

private:
    std::atomic<float>& value;
    const float opacity;
    int shownFrame = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripComponent)
};
