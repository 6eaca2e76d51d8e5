// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/SteppedSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A rotary knob (vertical drag, no text box, keyboard steps of SteppedSlider) that fades a black value bubble in to its left
    while the mouse is over it and out when the mouse leaves.

    The bubble shows the slider's value text (with a parameter attachment: the parameter's text
    plus the slider's suffix) in orange-red and follows the value while the knob turns. While
    shown, the bubble is a child of the knob's top-level ancestor, so that it can lie outside the
    knob's bounds; otherwise it belongs to no parent. Message thread only.
*/
class FadeinPopupSlider : public SteppedSlider
{
public:
    /** The value bubble: 69 x 25 pixels of content on a black bubble, placed left of its knob. */
    class NumberPopup : public juce::BubbleComponent
        , public juce::Slider::Listener
    {
    public:
        /** Length of a fade in or out, in milliseconds. */
        static constexpr int fadeMilliseconds = 200;

        explicit NumberPopup (FadeinPopupSlider& owner);
        ~NumberPopup() override;

        /** The size of the text area: 69 x 25 pixels. */
        void getContentSize (int& width, int& height) override;

        /** Draws the value text centred on one line, squeezed or cut to fit, in orange-red with
            the context's current font. */
        void paintContent (juce::Graphics& g, int width, int height) override;

        /** Repaints, so the text follows the knob. */
        void sliderValueChanged (juce::Slider*) override;

        /** The text the bubble shows: the owner's value text for its current value. */
        juce::String getValueText() const;

        /** Runs the fades, on the message thread. */
        juce::ComponentAnimator animator;

    private:
        FadeinPopupSlider& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumberPopup)
    };

    FadeinPopupSlider();
    ~FadeinPopupSlider() override;

    /** Adds the bubble to the top-level ancestor, places it left of the knob and fades it in over
        200 ms, unless it is already fully shown. Replaces the slider's own enter handling. */
    void mouseEnter (const juce::MouseEvent&) override;

    /** Fades an image of the bubble out over 200 ms, hides the bubble at once and removes it from
        its parent. Replaces the slider's own exit handling. */
    void mouseExit (const juce::MouseEvent&) override;

    /** The value bubble. */
    NumberPopup& getPopup() noexcept
    {
        return popup;
    }

private:
    NumberPopup popup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FadeinPopupSlider)
};
