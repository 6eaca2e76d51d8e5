// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FocusMark.h"

namespace
{
    constexpr int margin = 4;
    constexpr float thickness = 2.0f;
    const juce::Colour markColour { 0xffffb347 };
} // namespace

FocusMark::FocusMark (juce::Component& editorToWatch)
    : editor (editorToWatch)
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    editor.addKeyListener (&keyWatch);
    editor.addMouseListener (this, true);
}

FocusMark::~FocusMark()
{
    editor.removeMouseListener (this);
    editor.removeKeyListener (&keyWatch);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

juce::Component* FocusMark::getMarkedControl() const
{
    return isVisible() ? marked.getComponent() : nullptr;
}

void FocusMark::follow()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto show = keyboardInUse && focused != nullptr && focused != &editor && editor.isParentOf (focused);
    marked = show ? focused : nullptr;

    if (! show)
    {
        setVisible (false);
        return;
    }

    // The control's own bounds carry the editor's scaling: its area is asked in editor pixels.
    setBounds (editor.getLocalArea (focused, focused->getLocalBounds()).expanded (margin));
    setVisible (true);
    toFront (false);
}

void FocusMark::paint (juce::Graphics& g)
{
    g.setColour (markColour);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (thickness), 2.0f * thickness, thickness);
}

void FocusMark::mouseDown (const juce::MouseEvent&)
{
    keyboardInUse = false;
    follow();
}

void FocusMark::globalFocusChanged (juce::Component*)
{
    follow();
}

void FocusMark::keyboardUsed()
{
    if (! keyboardInUse)
    {
        keyboardInUse = true;
        follow();
    }
}

bool FocusMark::KeyWatch::keyPressed (const juce::KeyPress&, juce::Component*)
{
    // The key goes on to whoever handles it (Tab to the focus traversal).
    mark.keyboardUsed();
    return false;
}
