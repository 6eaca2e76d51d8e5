// SPDX-License-Identifier: GPL-3.0-or-later
// The editor window headless: its size from the settings file, the layout at several sizes, the
// bindings of its controls, and the settings file's place. Every test has its own HOME and
// configuration folder.
#include "editor/ControlTable.h"
#include "editor/EditorSettings.h"
#include "editor/PanelPlacement.h"
#include "editor/RuvidedorAudioProcessorEditor.h"
#include "editor/SliderAttachedLabel.h"
#include "helpers/CodedStrips.h"
#include "helpers/EditorTestHelpers.h"
#include "helpers/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <memory>

using testhelpers::rawValue;
using testhelpers::setParameter;

namespace
{
    class EditorWindowTest : public ::testing::Test
    {
    protected:
        std::unique_ptr<RuvidedorAudioProcessorEditor> openEditor()
        {
            return std::make_unique<RuvidedorAudioProcessorEditor> (processor);
        }

        juce::Button& button (RuvidedorAudioProcessorEditor& editor, const juce::String& name)
        {
            auto* found = dynamic_cast<juce::Button*> (editor.findControl (name));
            jassert (found != nullptr);
            return *found;
        }

        /** Clicks a button the way the mouse does, and delivers the click. */
        void click (RuvidedorAudioProcessorEditor& editor, const juce::String& name)
        {
            button (editor, name).triggerClick();
            testhelpers::pumpPending();
        }

        ScopedEditorHome home;
        RuvidedorAudioProcessor processor;

        // Sizes at opening as on a screen with room for any of them, whatever display the tests
        // run on; the tests about small screens set their own.
        PanelPlacement::ScopedUsableArea anyScreen { std::nullopt };
    };

    const char* const typeIds[] = { "typeAbutton", "typeBbutton", "typeCbutton", "typeDbutton", "typeEbutton", "typeFbutton" };
} // namespace

// The size an editor opens at comes from the stored ratio; nonsense in the file gives the default
// and a ratio outside the resize limits is brought inside them.
TEST_F (EditorWindowTest, OpensAtTheStoredRatioWithinTheLimits)
{
    const struct
    {
        const char* stored; // nullptr: no settings file
        int width, height;
    } cases[] = {
        { nullptr, 957, 761 },
        { "0.3", 574, 456 },
        { "1.0", 1914, 1522 },
        { "nan", 957, 761 },
        { "inf", 957, 761 },
        { "0", 478, 380 },
        { "-2", 478, 380 },
        { "7", 1914, 1522 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored != nullptr ? c.stored : "no file");
        home.settingsFile().deleteFile();

        if (c.stored != nullptr)
            home.storeSizeRatio (c.stored);

        const auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
    }
}

// What a resize records is width / 1914 alone, and the next editor opens at it, also at widths
// whose ratio has no exact binary form (the size must not creep down by a pixel per opening).
TEST_F (EditorWindowTest, ResizingIsRememberedForTheNextOpening)
{
    const struct
    {
        int width, height;
        double ratio;
        int nextWidth, nextHeight;
    } cases[] = {
        { 1914, 1522, 1.0, 1914, 1522 },
        { 957, 761, 0.5, 957, 761 },
        { 957, 900, 0.5, 957, 761 }, // a host that ignores the aspect ratio
        { 1435, 1141, 1435.0 / 1914.0, 1435, 1141 },
        { 1200, 954, 1200.0 / 1914.0, 1200, 954 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        home.settingsFile().deleteFile();

        {
            auto editor = openEditor();
            editor->setSize (c.width, c.height);
        }

        EXPECT_NEAR (EditorSettings (home.settingsFile()).getSizeRatio(), c.ratio, 1.0e-6);

        for (int reopening = 0; reopening < 3; ++reopening)
        {
            const auto next = openEditor();
            EXPECT_EQ (next->getWidth(), c.nextWidth);
            EXPECT_EQ (next->getHeight(), c.nextHeight);
        }
    }
}

// The resize corner and the host go through the constrainer: the panel's aspect ratio, from
// 478 x 380 up to the base size.
TEST_F (EditorWindowTest, ResizesStayWithinTheLimits)
{
    const auto editor = openEditor();
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_TRUE (editor->isResizable());

    const struct
    {
        juce::Rectangle<int> requested;
        juce::Rectangle<int> expected;
    } cases[] = {
        { { 0, 0, 100, 80 }, { 0, 0, 478, 380 } },
        { { 0, 0, 4000, 3000 }, { 0, 0, 1914, 1522 } },
        { { 0, 0, 1914, 1522 }, { 0, 0, 1914, 1522 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested.toString());
        auto bounds = c.requested;
        constrainer->checkBounds (bounds, editor->getBounds(), { 0, 0, 10000, 10000 }, false, false, true, true);
        EXPECT_NEAR (bounds.getWidth(), c.expected.getWidth(), 1);
        EXPECT_NEAR (bounds.getHeight(), c.expected.getHeight(), 1);
    }
}

// Every control of the table (and every fader's value label) keeps its base rectangle in its own
// coordinates and covers that rectangle times the ratio in the window.
TEST_F (EditorWindowTest, EveryControlCoversItsBaseRectangleTimesTheRatio)
{
    const auto editor = openEditor();

    for (const auto ratio : { 0.25, 0.5, 1.0 })
    {
        SCOPED_TRACE ("ratio " + juce::String (ratio));
        editor->setSize (static_cast<int> (ControlTable::baseWidth * ratio), static_cast<int> (ControlTable::baseHeight * ratio));
        const auto scale = static_cast<float> (editor->getWidth()) / ControlTable::baseWidth;

        auto expectPlaced = [&] (const juce::String& name, juce::Rectangle<int> base)
        {
            SCOPED_TRACE (name);
            auto* control = editor->findControl (name);
            ASSERT_NE (control, nullptr);
            EXPECT_EQ (control->getParentComponent(), editor.get());
            EXPECT_TRUE (control->isVisible());
            EXPECT_EQ (control->getBounds(), base);

            const auto onScreen = editor->getLocalArea (control, control->getLocalBounds().toFloat());
            const auto expected = base.toFloat() * scale;
            EXPECT_NEAR (onScreen.getX(), expected.getX(), 0.01);
            EXPECT_NEAR (onScreen.getY(), expected.getY(), 0.01);
            EXPECT_NEAR (onScreen.getWidth(), expected.getWidth(), 0.01);
            EXPECT_NEAR (onScreen.getHeight(), expected.getHeight(), 0.01);
        };

        for (const auto& row : ControlTable::controls())
        {
            expectPlaced (row.name, row.bounds);

            if (row.kind == ControlTable::Kind::fader)
                expectPlaced (ControlTable::labelName (row), row.labelBounds);
        }
    }
}

// Each control is bound to its parameter (moving the parameter moves the control) and carries
// the parameter's name as its title for screen readers; the others have titles of their own.
TEST_F (EditorWindowTest, ControlsAreBoundAndNamedAfterTheirParameters)
{
    const auto editor = openEditor();
    juce::StringArray titles;

    for (const auto& row : ControlTable::controls())
    {
        SCOPED_TRACE (row.name);
        auto* control = editor->findControl (row.name);
        ASSERT_NE (control, nullptr);
        EXPECT_TRUE (control->getTitle().isNotEmpty());
        EXPECT_FALSE (titles.contains (control->getTitle())) << "two controls share a title";
        titles.add (control->getTitle());

        if (row.parameterId.isEmpty())
            continue;

        auto* parameter = processor.parameters->getParameter (row.parameterId);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (control->getTitle(), parameter->getName (64));

        if (auto* slider = dynamic_cast<juce::Slider*> (control))
        {
            const auto target = parameter->convertFrom0to1 (0.75f);
            setParameter (processor, row.parameterId, target);
            EXPECT_NEAR (slider->getValue(), target, 1.0e-3 * (slider->getMaximum() - slider->getMinimum()));
            EXPECT_EQ (slider->getTextValueSuffix(), row.suffix);
        }
        else if (row.kind == ControlTable::Kind::toggleSwitch)
        {
            auto& toggle = dynamic_cast<juce::Button&> (*control);
            const auto wasOn = toggle.getToggleState();
            setParameter (processor, row.parameterId, wasOn ? 0.0f : 1.0f);
            EXPECT_NE (toggle.getToggleState(), wasOn);
        }
    }
}

// Fader labels show their values from the start, also for faders whose value is the slider's
// own starting value.
TEST_F (EditorWindowTest, FaderLabelsShowTheirValuesWhenTheEditorOpens)
{
    const auto editor = openEditor();

    for (const auto& row : ControlTable::controls())
    {
        if (row.kind != ControlTable::Kind::fader)
            continue;

        SCOPED_TRACE (row.name);
        auto* label = dynamic_cast<SliderAttachedLabel*> (editor->findControl (ControlTable::labelName (row)));
        ASSERT_NE (label, nullptr);
        auto* parameter = processor.parameters->getParameter (row.parameterId);
        EXPECT_EQ (label->getLabel().getText(), parameter->getCurrentValueAsText() + row.suffix);
    }
}

// A click on a key switches it on and the others off; clicking the lit key keeps it lit; a
// second type switched on from outside turns the lit one off, parameters included.
TEST_F (EditorWindowTest, TypeKeysAreARadioGroup)
{
    const auto editor = openEditor();

    auto expectOnlyOn = [&] (int index)
    {
        for (int i = 0; i < 6; ++i)
        {
            SCOPED_TRACE (typeIds[i]);
            EXPECT_EQ (rawValue (processor, typeIds[i]) != 0.0f, i == index);
            EXPECT_EQ (button (*editor, juce::String ("type") + juce::String::charToString (static_cast<juce::juce_wchar> ('A' + i)) + " Button").getToggleState(), i == index);
        }
    };

    expectOnlyOn (0);

    click (*editor, "typeC Button");
    expectOnlyOn (2);

    click (*editor, "typeC Button");
    expectOnlyOn (2);

    setParameter (processor, "typeEbutton", 1.0f);
    expectOnlyOn (4);
}

// An editor opened while several type parameters are on keeps the last of them.
TEST_F (EditorWindowTest, OpeningWithSeveralTypesOnKeepsTheLast)
{
    setParameter (processor, "typeAbutton", 1.0f);
    setParameter (processor, "typeCbutton", 1.0f);
    setParameter (processor, "typeDbutton", 1.0f);

    const auto editor = openEditor();

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (typeIds[i]);
        EXPECT_EQ (rawValue (processor, typeIds[i]) != 0.0f, i == 3);
    }
}

// The two switches that gate all processing show their own parameters, whatever the other one
// does, at opening and after clicks.
TEST_F (EditorWindowTest, PowerAndDiskSwitchesShowTheirOwnParameters)
{
    const struct
    {
        bool power, disk;
    } cases[] = { { true, true }, { true, false }, { false, true }, { false, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("power ") + (c.power ? "on" : "off") + ", disk " + (c.disk ? "on" : "off"));
        setParameter (processor, "powerPower", c.power ? 1.0f : 0.0f);
        setParameter (processor, "diskPower", c.disk ? 1.0f : 0.0f);

        const auto editor = openEditor();
        EXPECT_EQ (button (*editor, "poweR Button").getToggleState(), c.power);
        EXPECT_EQ (button (*editor, "disk Button").getToggleState(), c.disk);

        click (*editor, "poweR Button");
        EXPECT_EQ (rawValue (processor, "powerPower") != 0.0f, ! c.power);
        EXPECT_EQ (rawValue (processor, "diskPower") != 0.0f, c.disk);
        EXPECT_EQ (button (*editor, "disk Button").getToggleState(), c.disk);

        click (*editor, "disk Button");
        EXPECT_EQ (rawValue (processor, "diskPower") != 0.0f, ! c.disk);
        EXPECT_EQ (button (*editor, "poweR Button").getToggleState(), ! c.power);
    }
}

// A double-click on any slider puts its parameter back to the default.
TEST_F (EditorWindowTest, DoubleClickResetsEverySliderToItsDefault)
{
    const auto editor = openEditor();

    for (const auto& row : ControlTable::controls())
    {
        if (row.kind != ControlTable::Kind::fader && row.kind != ControlTable::Kind::knob)
            continue;

        SCOPED_TRACE (row.name);
        auto* parameter = processor.parameters->getParameter (row.parameterId);
        const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        const auto away = parameter->convertFrom0to1 (parameter->getDefaultValue() > 0.5f ? 0.1f : 0.9f);
        setParameter (processor, row.parameterId, away);
        ASSERT_NE (rawValue (processor, row.parameterId), defaultValue);

        auto& slider = dynamic_cast<juce::Slider&> (*editor->findControl (row.name));
        slider.mouseDoubleClick (testhelpers::mouseEventFor (slider, 2));
        EXPECT_NEAR (rawValue (processor, row.parameterId), defaultValue, 1.0e-4f * std::abs (defaultValue) + 1.0e-6f);
    }
}

// The settings file's place: XDG_CONFIG_HOME when it is an absolute path, else ~/.config; never
// JUCE's /var or hidden folder in HOME.
TEST (EditorSettingsFile, LivesInTheUsersConfigurationFolder)
{
    ScopedTemporaryHome home;
    const auto homePath = home.getFolder().getFullPathName();

    const struct
    {
        const char* configHome; // nullptr: unset
        juce::String expected;
    } cases[] = {
        { nullptr, homePath + "/.config/Vantrel3/Vantrel3.settings" },
        { "", homePath + "/.config/Vantrel3/Vantrel3.settings" },
        { "relative/config", homePath + "/.config/Vantrel3/Vantrel3.settings" },
        { "/tmp/vantrel3-xdg", "/tmp/vantrel3-xdg/Vantrel3/Vantrel3.settings" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.configHome != nullptr ? c.configHome : "unset");
        ScopedEnvironmentVariable configHome ("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ (EditorSettings::defaultFile().getFullPathName(), c.expected);
    }
}

// The editor writes its ratio there, in XML, once it closes; an opened editor alone writes
// nothing before the save delay.
TEST_F (EditorWindowTest, WritesTheRatioAsXmlWhenItCloses)
{
    {
        auto editor = openEditor();
        editor->setSize (1914, 1522);
        EXPECT_FALSE (home.settingsFile().exists());
    }

    const auto xml = juce::parseXML (home.settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    const auto* value = xml->getChildByAttribute ("name", "sizeRatio");
    ASSERT_NE (value, nullptr);
    EXPECT_DOUBLE_EQ (value->getDoubleAttribute ("val"), 1.0);
}

// A configuration folder that cannot be made (a file stands in its place) is no error: the editor
// opens at the default size, resizes, and closes without writing anything.
TEST_F (EditorWindowTest, OpensAndResizesWhenTheSettingsCannotBeWritten)
{
    const auto blocker = home.settingsFile().getParentDirectory();
    blocker.getParentDirectory().createDirectory();
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    {
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), 957);
        editor->setSize (1914, 1522);
        EXPECT_EQ (editor->getWidth(), 1914);
        EXPECT_EQ (editor->findControl ("typeF Button")->getTransform(), juce::AffineTransform::scale (1.0f));
    }

    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
    EXPECT_EQ (openEditor()->getWidth(), 957);
}

// On a screen too small for the remembered size the editor opens smaller, at the panel's shape,
// with room for its frame; that reduction is not taken for the user's choice, so a larger screen
// later gets the remembered size back.
TEST_F (EditorWindowTest, OpensWithinASmallScreenWithoutForgettingTheRememberedSize)
{
    const struct
    {
        const char* remembered;
        juce::Rectangle<int> screen;
    } cases[] = {
        { "1.0", { 0, 0, 1280, 800 } },
        { "0.5", { 0, 0, 1280, 800 } },
        { "0.75", { 0, 0, 1366, 768 } },
        { "1.0", { 0, 0, 1920, 1200 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.remembered) + " on " + c.screen.toString());
        home.storeSizeRatio (c.remembered);

        {
            PanelPlacement::ScopedUsableArea screen (c.screen);
            const auto editor = openEditor();
            EXPECT_LE (editor->getWidth() + PanelPlacement::frameAllowanceWidth, c.screen.getWidth());
            EXPECT_LE (editor->getHeight() + PanelPlacement::frameAllowanceHeight, c.screen.getHeight());
            EXPECT_TRUE (PanelPlacement::hasPanelAspect (editor->getWidth(), editor->getHeight()));
            EXPECT_GE (editor->getWidth(), ControlTable::minimumWidth);
        }

        EXPECT_DOUBLE_EQ (EditorSettings (home.settingsFile()).getSizeRatio(), juce::String (c.remembered).getDoubleValue());
    }
}

// A size off the panel's shape is a host's, never the user's: it is shown letterboxed but not
// remembered, while a size on the shape still is.
TEST_F (EditorWindowTest, RemembersOnlySizesOnThePanelsShape)
{
    const struct
    {
        int width, height;
        bool remembered;
    } cases[] = {
        { 1300, 1100, false },
        { 1400, 1105, false },
        { 957, 700, false },
        { 1200, 954, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        home.storeSizeRatio ("0.75");

        {
            auto editor = openEditor();
            editor->setSize (c.width, c.height);
        }

        // The next opening brings back the user's last size (0.75 of the base size before).
        const auto next = openEditor();
        EXPECT_EQ (next->getWidth(), c.remembered ? c.width : 1435);
        EXPECT_EQ (next->getHeight(), c.remembered ? c.height : 1141);
    }
}

// At a host's size off the panel's shape every control keeps the panel's one scale and its place
// on the panel, and the panel sits whole inside the window.
TEST_F (EditorWindowTest, ControlsKeepOneScaleInsideAHostsWindow)
{
    const auto editor = openEditor();

    for (const auto& size : { juce::Point<int> (1300, 1100), juce::Point<int> (1400, 1105), juce::Point<int> (957, 700) })
    {
        SCOPED_TRACE (size.toString());
        editor->setSize (size.x, size.y);
        const auto scale = std::min (size.x / 1914.0f, size.y / 1522.0f);
        const auto window = editor->getLocalBounds().toFloat();

        // The panel's corners, from two controls at opposite corners of the table.
        auto onScreen = [&] (const juce::String& name)
        {
            auto* control = editor->findControl (name);
            return editor->getLocalArea (control, control->getLocalBounds().toFloat());
        };

        for (const auto& row : ControlTable::controls())
        {
            SCOPED_TRACE (row.name);
            const auto area = onScreen (row.name);
            EXPECT_NEAR (area.getWidth(), row.bounds.getWidth() * scale, 0.01);
            EXPECT_NEAR (area.getHeight(), row.bounds.getHeight() * scale, 0.01);

            // (The meter's rectangle runs past the panel's right edge.)
            if (row.kind != ControlTable::Kind::meter)
            {
                EXPECT_TRUE (window.expanded (0.5f).contains (area)) << area.toString();
            }
        }

        // Relative places are the panel's: the distance between two controls scales too.
        const auto bits = onScreen ("bitrateKnob");
        const auto power = onScreen ("poweR Button");
        EXPECT_NEAR (power.getX() - bits.getX(), (920 - 166) * scale, 0.01);
        EXPECT_NEAR (power.getY() - bits.getY(), (1269 - 296) * scale, 0.01);
    }
}

namespace
{
    /** Holds an editor the way a plug-in format's wrapper does: as a child at (0, 0), following
        every change of the editor's size (the wrapper then asks the host for a window that big). */
    struct HostWrapper : juce::Component
        , juce::ComponentListener
    {
        explicit HostWrapper (juce::Component& editorToHold)
            : editor (editorToHold)
        {
            setSize (editor.getWidth(), editor.getHeight());
            addAndMakeVisible (editor);
            editor.addComponentListener (this);
        }

        ~HostWrapper() override
        {
            editor.removeComponentListener (this);
            removeChildComponent (&editor);
        }

        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            if (wasResized)
                setSize (editor.getWidth(), editor.getHeight());
        }

        juce::Component& editor;
    };

    /** Drags the editor's corner grip by (dx, dy) with mouse events, as a user's mouse does. */
    void dragGrip (juce::Component& editor, int dx, int dy)
    {
        juce::Component* grip = nullptr;

        for (auto* child : editor.getChildren())
            if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
                grip = child;

        ASSERT_NE (grip, nullptr) << "no corner grip";
        ASSERT_TRUE (grip->isVisible());

        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> start (grip->getWidth() / 2.0f, grip->getHeight() / 2.0f);
        const auto now = juce::Time::getCurrentTime();
        const auto event = [&] (juce::Point<float> offset, bool dragged)
        {
            return juce::MouseEvent (source, start + offset, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, grip, grip, now, start, now, 1, dragged);
        };
        const juce::Point<float> end (static_cast<float> (dx), static_cast<float> (dy));

        grip->mouseDown (event ({}, false));
        // Halfway first, as a real drag moves through the sizes between.
        grip->mouseDrag (event (end / 2.0f, true));
        grip->mouseDrag (event (end, true));
        grip->mouseUp (event (end, true));
    }
} // namespace

// The corner grip resizes the editor inside a host's window (a parent that follows the editor, as
// the plug-in wrappers are) larger and smaller, on the panel's shape and within the limits; a
// drag along the panel's diagonal lands on the size it points at.
TEST_F (EditorWindowTest, TheCornerGripResizesInsideAHostsWindow)
{
    const struct
    {
        int dx;
        int expectedWidth;
    } cases[] = {
        { 400, 957 + 400 },
        { -300, 957 - 300 },
        { 3000, 1914 },
        { -900, 478 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dx);
        EditorSettings (EditorSettings::defaultFile()).setSizeRatio (0.5);
        auto editor = openEditor();
        ASSERT_EQ (editor->getWidth(), 957);
        HostWrapper host (*editor);

        dragGrip (*editor, c.dx, juce::roundToInt (c.dx * 1522.0 / 1914.0));

        EXPECT_NEAR (editor->getWidth(), c.expectedWidth, 1);
        EXPECT_TRUE (PanelPlacement::hasPanelAspect (editor->getWidth(), editor->getHeight())) << editor->getBounds().toString();
        EXPECT_EQ (host.getBounds(), editor->getBounds()) << "the host's window follows";
    }
}
