// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing pieces on their compiled-in pictures: the pictures fit the pieces' frame sizes, and
// the editor window with every piece at its place. Setting VANTREL3_EDITOR_SCREENSHOT_DIR makes the
// panel test also write editor-screenshot.png (1914 x 1522) and editor-screenshot-half.png
// (957 x 761, the size a first opening has) into that folder.
#include "editor/ControlTable.h"
#include "editor/EmbeddedArtwork.h"
#include "editor/FadeinPopupSlider.h"
#include "editor/KnobLooks.h"
#include "editor/MeterComponent.h"
#include "editor/RuvidedorAudioProcessorEditor.h"
#include "helpers/CodedStrips.h"
#include "helpers/EditorTestHelpers.h"
#include "helpers/ProcessorHelpers.h"
#include "processor/PluginProcessor.h"

#include <EditorAssets.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testhelpers::setParameter;

namespace
{
    template <typename Look>
    void expectStripFitsLook (const char* name)
    {
        SCOPED_TRACE (name);
        Look look;
        const auto strip = look.decodeStrip();
        ASSERT_TRUE (strip.isValid());
        EXPECT_EQ (strip.getWidth(), Look::frameWidth);
        EXPECT_EQ (strip.getHeight(), (FilmStripLookAndFeel::lastFrame + 1) * Look::frameHeight);
    }

    /** The columns that are not fully transparent anywhere in the picture, as a range. */
    juce::Range<int> litColumns (const juce::Image& picture)
    {
        juce::Range<int> columns;
        bool any = false;

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixelAt (x, y).getAlpha() != 0)
                {
                    columns = any ? columns.getUnionWith ({ x, x + 1 }) : juce::Range<int> { x, x + 1 };
                    any = true;
                }

        return columns;
    }

    juce::Image renderAt (juce::Component& component, float scale)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    }
} // namespace

TEST (EmbeddedArtwork, KnobStripsHaveTheirLooksFrameSizes)
{
    expectStripFitsLook<CustomLookAndFeelA> ("A");
    expectStripFitsLook<CustomLookAndFeelB> ("B");
    expectStripFitsLook<CustomLookAndFeelC> ("C");
    expectStripFitsLook<CustomLookAndFeelD> ("D");
    expectStripFitsLook<CustomLookAndFeelE> ("E");
    expectStripFitsLook<CustomLookAndFeel2A> ("2A");
    expectStripFitsLook<CustomLookAndFeel2B> ("2B");
    expectStripFitsLook<CustomLookAndFeel2C> ("2C");
    expectStripFitsLook<CustomLookAndFeel2D> ("2D");
    expectStripFitsLook<CustomLookAndFeel2E> ("2E");
    expectStripFitsLook<CustomLookAndFeel2F> ("2F");
    expectStripFitsLook<CustomLookAndFeel2G> ("2G");
}

// Silence lights nothing; a full-scale channel lights its bar only, channel A's in the left half
// of the meter and channel B's in the right half.
TEST (EmbeddedArtwork, MeterBarsStandSideBySide)
{
    RuvidedorAudioProcessor::Level left, right;
    MeterComponent meter (left, right);
    meter.setBounds (0, 0, 156, 274);

    EXPECT_TRUE (litColumns (renderAt (meter, 1.0f)).isEmpty());

    left.peak = 1.0f;
    const auto leftBar = litColumns (renderAt (meter, 1.0f));
    left.peak = 0.0f;
    right.peak = 1.0f;
    const auto rightBar = litColumns (renderAt (meter, 1.0f));

    ASSERT_FALSE (leftBar.isEmpty());
    ASSERT_FALSE (rightBar.isEmpty());
    EXPECT_LE (leftBar.getEnd(), 78);
    EXPECT_GE (rightBar.getStart(), 76);
    EXPECT_LE (leftBar.getEnd(), rightBar.getStart());
}

namespace
{
    void writePng (const juce::Image& picture, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, stream));
    }

    /** Every control of the editor window, value labels included. */
    std::vector<juce::Component*> piecesOf (RuvidedorAudioProcessorEditor& editor)
    {
        std::vector<juce::Component*> pieces;

        for (const auto& row : ControlTable::controls())
        {
            pieces.push_back (editor.findControl (row.name));

            if (row.kind == ControlTable::Kind::fader)
                pieces.push_back (editor.findControl (ControlTable::labelName (row)));
        }

        return pieces;
    }
} // namespace

// Every piece of the editor window draws something of its own at its place on the panel: a
// picture that failed to decode, or a piece bound to the wrong picture size, leaves the bare panel
// there.
TEST (EditorPanel, EveryPieceDrawsAtItsPlace)
{
    ScopedEditorHome home;
    RuvidedorAudioProcessor processor;

    // A setting that shows lit and unlit states and moved controls.
    setParameter (processor, "bitrateKnob", 12.0f);
    setParameter (processor, "sampleRatioKnob", 0.6f);
    setParameter (processor, "driveKnob", 0.8f);
    setParameter (processor, "lpfKnob", 8000.0f);
    setParameter (processor, "lpfPower", 1.0f);
    setParameter (processor, "inputGainKnob", -6.0f);
    setParameter (processor, "mixGainKnob", 75.0f);
    setParameter (processor, "typeAbutton", 0.0f);
    setParameter (processor, "typeCbutton", 1.0f);
    processor.leftLevel.peak = 0.55f;
    processor.rightLevel.peak = 0.7f;

    RuvidedorAudioProcessorEditor editor (processor);
    editor.setSize (ControlTable::baseWidth, ControlTable::baseHeight);
    const auto pieces = piecesOf (editor);

    // The panel alone, as the reference each piece must change.
    for (auto* piece : pieces)
        piece->setVisible (false);
    const auto bare = renderAt (editor, 1.0f);
    for (auto* piece : pieces)
        piece->setVisible (true);

    // Show the low-pass cut-off's value bubble, its fade-in run to the end.
    auto* lowPassCutoff = dynamic_cast<FadeinPopupSlider*> (editor.findControl ("lpfKnob"));
    ASSERT_NE (lowPassCutoff, nullptr);
    lowPassCutoff->mouseEnter (testhelpers::mouseEventFor (*lowPassCutoff));
    lowPassCutoff->getPopup().animator.cancelAllAnimations (true);

    const auto full = renderAt (editor, 1.0f);

    for (auto* piece : pieces)
    {
        ASSERT_NE (piece, nullptr);
        SCOPED_TRACE (piece->getName() + " at " + piece->getBounds().toString());
        const auto area = piece->getBounds().getIntersection (editor.getLocalBounds());
        int changed = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (full.getPixelAt (x, y) != bare.getPixelAt (x, y))
                    ++changed;

        EXPECT_GT (changed, area.getWidth() * area.getHeight() / 200);
    }

    const auto folder = juce::SystemStats::getEnvironmentVariable ("VANTREL3_EDITOR_SCREENSHOT_DIR", {});

    if (folder.isNotEmpty())
    {
        const juce::File out (folder);
        out.createDirectory();
        writePng (full, out.getChildFile ("editor-screenshot.png"));
        lowPassCutoff->mouseExit (testhelpers::mouseEventFor (*lowPassCutoff));
        editor.setSize (957, 761);
        writePng (renderAt (editor, 1.0f), out.getChildFile ("editor-screenshot-half.png"));
    }

    lowPassCutoff->mouseExit (testhelpers::mouseEventFor (*lowPassCutoff));
}
