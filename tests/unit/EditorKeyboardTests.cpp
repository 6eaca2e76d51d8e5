// SPDX-License-Identifier: GPL-3.0-or-later
// The editor worked from the keyboard: arrow and page keys on a focused knob or fader, Return on a
// focused switch, and a click that takes nothing from the keyboard. (Tab and the focus mark need
// a window on screen: HostTypingTest.sh presses them in the Standalone.)
#include "editor/RuvidedorAudioProcessorEditor.h"
#include "helpers/CodedStrips.h"
#include "helpers/EditorTestHelpers.h"
#include "helpers/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <memory>

using testhelpers::rawValue;
using testhelpers::setParameter;

namespace
{
    class EditorKeyboardTest : public ::testing::Test
    {
    protected:
        juce::Component& control (const juce::String& name)
        {
            auto* found = editor->findControl (name);
            jassert (found != nullptr);
            return *found;
        }

        ScopedEditorHome home;
        RuvidedorAudioProcessor processor;
        std::unique_ptr<RuvidedorAudioProcessorEditor> editor = std::make_unique<RuvidedorAudioProcessorEditor> (processor);
    };

    constexpr auto none = juce::ModifierKeys::noModifiers;
    constexpr auto shift = juce::ModifierKeys::shiftModifier;
} // namespace

TEST_F (EditorKeyboardTest, ArrowAndPageKeysStepAKnobOrFaderAlongItsTravel)
{
    const struct
    {
        const char* id;
        float start;
        int key;
        int modifiers;
        float expected;
    } cases[] = {
        // A hundredth of the travel, snapped to the parameter's interval.
        { "driveKnob", 1.0f, juce::KeyPress::upKey, none, 1.02f },
        { "driveKnob", 1.0f, juce::KeyPress::rightKey, none, 1.02f },
        { "driveKnob", 1.0f, juce::KeyPress::leftKey, none, 0.98f },
        { "driveKnob", 1.0f, juce::KeyPress::pageDownKey, none, 0.79f },
        // A thousandth is less than the interval: one interval then.
        { "driveKnob", 1.0f, juce::KeyPress::upKey, shift, 1.01f },
        { "bitrateKnob", 24.0f, juce::KeyPress::downKey, none, 23.0f },
        { "bitrateKnob", 24.0f, juce::KeyPress::pageDownKey, none, 22.0f },
        { "bitrateKnob", 24.0f, juce::KeyPress::upKey, none, 24.0f }, // the end holds
        { "mixGainKnob", 50.0f, juce::KeyPress::pageUpKey, none, 60.0f },
        { "mixGainKnob", 50.0f, juce::KeyPress::downKey, shift, 49.9f },
        { "inputGainKnob", 0.0f, juce::KeyPress::downKey, none, -0.58f },
        { "outputGainKnob", 10.0f, juce::KeyPress::pageUpKey, none, 10.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " key " + juce::String (c.key) + (c.modifiers == shift ? " with shift" : ""));
        setParameter (processor, c.id, c.start);
        testhelpers::pumpPending();

        EXPECT_TRUE (control (c.id).keyPressed (juce::KeyPress (c.key, juce::ModifierKeys (c.modifiers), 0)));
        EXPECT_NEAR (rawValue (processor, c.id), c.expected, 1.0e-4f);
    }
}

TEST_F (EditorKeyboardTest, StepsOnASkewedKnobAreEvenAlongItsTravel)
{
    // The cutoff's range is skewed: a key moves its knob by the same share of travel wherever it
    // stands, which is a very different number of hertz at either end.
    auto* cutoff = processor.parameters->getParameter ("lpfKnob");

    for (const auto start : { 0.2f, 0.5f, 0.9f })
    {
        SCOPED_TRACE (start);
        cutoff->setValueNotifyingHost (start);
        testhelpers::pumpPending();
        const auto before = cutoff->getValue();

        ASSERT_TRUE (control ("lpfKnob").keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        EXPECT_NEAR (cutoff->getValue() - before, 0.01f, 0.001f);

        ASSERT_TRUE (control ("lpfKnob").keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey)));
        EXPECT_NEAR (cutoff->getValue() - before, -0.09f, 0.001f);
    }
}

TEST_F (EditorKeyboardTest, KeysTheSlidersDoNotUseGoOnToTheHost)
{
    setParameter (processor, "driveKnob", 1.0f);
    testhelpers::pumpPending();

    const juce::KeyPress others[] = {
        juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0),
        juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0),
        juce::KeyPress ('a', none, 'a'),
        juce::KeyPress (juce::KeyPress::spaceKey),
        juce::KeyPress (juce::KeyPress::tabKey),
    };

    for (const auto& key : others)
    {
        SCOPED_TRACE (key.getTextDescription());
        EXPECT_FALSE (control ("driveKnob").keyPressed (key));
        EXPECT_FLOAT_EQ (rawValue (processor, "driveKnob"), 1.0f);
    }
}

TEST_F (EditorKeyboardTest, ReturnTogglesAFocusedSwitch)
{
    const struct
    {
        const char* name;
        const char* id;
        const char* turnedOff; // a key of the same radio group that goes out, or null
    } cases[] = {
        { "lpf Button", "lpfPower", nullptr },
        { "disk Button", "diskPower", nullptr },
        { "typeC Button", "typeCbutton", "typeAbutton" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = rawValue (processor, c.id);

        EXPECT_TRUE (control (c.name).keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        testhelpers::pumpPending();
        EXPECT_FLOAT_EQ (rawValue (processor, c.id), 1.0f - before);

        if (c.turnedOff != nullptr)
        {
            EXPECT_FLOAT_EQ (rawValue (processor, c.turnedOff), 0.0f);
        }
    }
}

TEST_F (EditorKeyboardTest, EveryControlTakesTheFocusFromTheKeyboardButNotFromAClick)
{
    for (const auto& row : ControlTable::controls())
    {
        if (row.kind == ControlTable::Kind::meter || row.kind == ControlTable::Kind::presetBrowser)
            continue;

        SCOPED_TRACE (row.name);
        EXPECT_TRUE (control (row.name).getWantsKeyboardFocus());
        EXPECT_FALSE (control (row.name).getMouseClickGrabsKeyboardFocus());
    }
}
