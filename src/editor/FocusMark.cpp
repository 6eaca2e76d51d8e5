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
    editor.addMouseListener (this, true);
    parentHierarchyChanged();
}

FocusMark::~FocusMark()
{
    if (listenedTo != nullptr)
        listenedTo->removeKeyListener (&keyWatch);

    editor.removeMouseListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void FocusMark::parentHierarchyChanged()
{
    auto* topLevel = editor.getTopLevelComponent();

    if (topLevel == listenedTo.getComponent())
        return;

    if (listenedTo != nullptr)
        listenedTo->removeKeyListener (&keyWatch);

    listenedTo = topLevel;
    topLevel->addKeyListener (&keyWatch);
}

bool FocusMark::bringFocusIn (bool backwards)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != nullptr && editor.isParentOf (focused))
        return false;

    auto traverser = editor.createKeyboardFocusTraverser();

    if (traverser == nullptr)
        return false;

    const auto controls = traverser->getAllComponents (&editor);

    if (controls.empty())
        return false;

    keyboardInUse = true;
    (backwards ? controls.back() : controls.front())->grabKeyboardFocus();
    return true;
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
    // Tab held down while the focus arrives: it came from the keyboard, perhaps from outside the
    // editor (a host's or the Standalone's own controls), where no key of the editor's was heard.
    if (juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::tabKey))
        keyboardInUse = true;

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

bool FocusMark::KeyWatch::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    mark.keyboardUsed();

    const auto modifiers = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::tabKey && ! modifiers.isCtrlDown() && ! modifiers.isAltDown() && ! modifiers.isCommandDown())
        return mark.bringFocusIn (modifiers.isShiftDown());

    // Every other key, and Tab from a control of the editor, goes on (Tab to the focus traversal).
    return false;
}
