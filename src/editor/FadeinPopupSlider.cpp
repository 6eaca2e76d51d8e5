// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FadeinPopupSlider.h"

namespace
{
    constexpr int popupContentWidth = 69;
    constexpr int popupContentHeight = 25;
    // The gap in pixels between the knob and the bubble, and the length of the bubble's arrow;
    // both go to setPosition on each mouse enter.
    constexpr int popupDistanceFromKnob = 15;
    constexpr int popupArrowLength = 10;
} // namespace

//==============================================================================
FadeinPopupSlider::NumberPopup::NumberPopup (FadeinPopupSlider& ownerToFollow)
    : owner (ownerToFollow)
{
    // Background and outline are both black, so the bubble shows no separate border.
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::black);
    setColour (juce::BubbleComponent::outlineColourId, juce::Colours::black);
    // Only the left side is allowed, so setPosition places the bubble to the left of its knob.
    setAllowedPlacement (juce::BubbleComponent::left);
}

FadeinPopupSlider::NumberPopup::~NumberPopup() = default;

void FadeinPopupSlider::NumberPopup::getContentSize (int& width, int& height)
{
    width = popupContentWidth;
    height = popupContentHeight;
}

void FadeinPopupSlider::NumberPopup::paintContent (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colours::orangered);
    g.drawFittedText (getValueText(), 0, 0, width, height, juce::Justification::centred, 1);
}

void FadeinPopupSlider::NumberPopup::sliderValueChanged (juce::Slider*)
{
    repaint();
}

juce::String FadeinPopupSlider::NumberPopup::getValueText() const
{
    return owner.getTextFromValue (owner.getValue());
}

//==============================================================================
FadeinPopupSlider::FadeinPopupSlider()
    : popup (*this)
{
    // The bubble listens to its own knob so every value change repaints it. The destructor removes
    // the listener before the bubble member is destroyed.
    addListener (&popup);
}

FadeinPopupSlider::~FadeinPopupSlider()
{
    removeListener (&popup);
}

void FadeinPopupSlider::mouseEnter (const juce::MouseEvent&)
{
    getTopLevelComponent()->addChildComponent (popup);
    // This runs after the bubble is added, so the place is worked out in the top-level ancestor's
    // coordinates.
    popup.setPosition (this, popupDistanceFromKnob, popupArrowLength);

    // Re-entering a knob whose bubble is fully shown must not make it blink.
    if (popup.isVisible() && popup.getAlpha() >= 1.0f)
        return;

    // A hidden or half-faded bubble starts again from transparent. The animator then raises its
    // alpha to 1 in place, with the same bounds and no proxy.
    popup.setAlpha (0.0f);
    popup.setVisible (true);
    popup.animator.animateComponent (&popup, popup.getBounds(), 1.0f, NumberPopup::fadeMilliseconds, false, 1.0, 1.0);
}

void FadeinPopupSlider::mouseExit (const juce::MouseEvent&)
{
    // The proxy fades a picture of the bubble, so the bubble itself can leave at once.
    if (popup.isShowing())
        popup.animator.animateComponent (&popup, popup.getBounds(), 0.0f, NumberPopup::fadeMilliseconds, true, 1.0, 1.0);

    // The bubble is hidden and detached at once, so the top-level ancestor holds no extra child
    // between hovers.
    popup.setVisible (false);

    // A bubble that was never shown has no parent.
    if (auto* parent = popup.getParentComponent())
        parent->removeChildComponent (&popup);
}
