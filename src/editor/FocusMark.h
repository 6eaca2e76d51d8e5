// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The visible mark of the keyboard focus in the editor: a rounded frame drawn around the
    control that has the keyboard focus, once the user works with the keyboard.

    A child of the editor, lying above every control and taking no mouse clicks. It shows while a
    control inside the editor has the focus and the last thing the user did in the editor was a
    key press (Tab, an arrow); a mouse press anywhere in the editor hides it until the next key
    press, and Tab brings the focus into the editor from a window that keeps it (see KeyWatch), so that clicking and dragging never leaves a frame behind. It follows the control's
    place through the editor's scaling (`follow` after each layout). Message thread.
*/
class FocusMark : public juce::Component
    , private juce::FocusChangeListener
{
public:
    /** Watches the focus and the keys and mouse presses inside `editor`, of which the mark is
        made a child by the caller. */
    explicit FocusMark (juce::Component& editor);
    ~FocusMark() override;

    /** Moves the frame to where the focused control now lies, or hides it. */
    void follow();

    /** The control the frame surrounds, or null while it is hidden. */
    juce::Component* getMarkedControl() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Listens for keys at the editor's new top-level component. */
    void parentHierarchyChanged() override;

private:
    /** Hears the keys that reach the editor's top-level component unused: it brings Tab into
        the editor when the focus is outside it (a window that keeps the focus itself, as the
        Standalone's does) and lets every other key pass. */
    struct KeyWatch : juce::KeyListener
    {
        explicit KeyWatch (FocusMark& markToTell)
            : mark (markToTell)
        {
        }

        bool keyPressed (const juce::KeyPress&, juce::Component*) override;

        FocusMark& mark;
    };

    void globalFocusChanged (juce::Component* focused) override;
    void keyboardUsed();

    /** Gives the focus to the editor's first control (last with `backwards`) when it lies outside
        the editor; false when it was inside already. */
    bool bringFocusIn (bool backwards);

    juce::Component& editor;
    KeyWatch keyWatch { *this };
    juce::Component::SafePointer<juce::Component> listenedTo;
    juce::Component::SafePointer<juce::Component> marked;
    bool keyboardInUse = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusMark)
};
