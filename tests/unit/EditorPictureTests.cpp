// SPDX-License-Identifier: GPL-3.0-or-later
// How the editor draws: the whole panel at one scale at any host size, pictures scaled once to
// the screen's pixels and shared between editors, the disk drive's states, and an idle window
// that paints nothing.
#include "editor/ControlTable.h"
#include "editor/FilmStripLookAndFeel.h"
#include "editor/PanelPlacement.h"
#include "editor/RuvidedorAudioProcessorEditor.h"
#include "editor/ScaledPictureCache.h"
#include "helpers/EditorTestHelpers.h"
#include "helpers/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using testhelpers::setParameter;

namespace
{
    juce::Image snapshot (juce::Component& component, float scale = 1.0f)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    }

    /** Lets any rescaling that waits for a resize to settle run (each strip is decoded and
        scaled again, well over a second for all of them on a busy machine). */
    void letResizesSettle()
    {
        const auto end = juce::Time::getMillisecondCounter() + 4000;
        testhelpers::pumpUntil ([&]
            { return juce::Time::getMillisecondCounter() > end; },
            5000);
    }

    /** Mean absolute difference per channel (0 to 255) of two pictures of the same size. */
    double meanDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        double sum = 0.0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
            }

        return sum / (3.0 * area.getWidth() * area.getHeight());
    }

    class EditorPictureTest : public ::testing::Test
    {
    protected:
        ScopedEditorHome home;
        PanelPlacement::ScopedUsableArea anyScreen { std::nullopt };
        RuvidedorAudioProcessor processor;
    };
} // namespace

// The editor at a host's size, off the panel's shape, shows the panel exactly as the full-size
// picture scaled uniformly into the window and centred, with a plain border around it: a
// stretched or cut panel differs from that everywhere near its edges.
TEST_F (EditorPictureTest, AnyHostSizeShowsTheWholePanelUniformlyScaled)
{
    RuvidedorAudioProcessorEditor editor (processor);
    editor.setSize (ControlTable::baseWidth, ControlTable::baseHeight);
    letResizesSettle();
    const auto panel = snapshot (editor);

    for (const auto& size : { juce::Point<int> (1300, 1100), juce::Point<int> (1400, 1105), juce::Point<int> (957, 700) })
    {
        SCOPED_TRACE (size.toString());
        editor.setSize (size.x, size.y);
        letResizesSettle();
        const auto shown = snapshot (editor);
        ASSERT_EQ (shown.getBounds(), juce::Rectangle<int> (size.x, size.y));

        const auto scale = std::min (size.x / 1914.0f, size.y / 1522.0f);
        const auto panelArea = juce::Rectangle<float> (1914.0f * scale, 1522.0f * scale)
                                   .withCentre (juce::Point<float> (size.x / 2.0f, size.y / 2.0f));

        // The expected picture: the border colour as the editor chose it, the panel scaled in.
        const auto border = shown.getPixelAt (0, 0);
        juce::Image expected (juce::Image::ARGB, size.x, size.y, true);
        {
            juce::Graphics g (expected);
            g.fillAll (border);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImage (panel, panelArea);
        }

        // Inside the panel: the same picture, up to resampling.
        const auto inner = panelArea.reduced (2.0f).getSmallestIntegerContainer();
        EXPECT_LT (meanDifference (shown, expected, inner), 4.0);

        // Along each edge of the panel too: a cut or shifted panel fails here first.
        for (const auto& edge : { inner.withWidth (24), inner.withTrimmedLeft (inner.getWidth() - 24), inner.withHeight (24), inner.withTrimmedTop (inner.getHeight() - 24) })
            EXPECT_LT (meanDifference (shown, expected, edge), 8.0) << edge.toString();

        // Around the panel: one plain colour, the panel's own dark grey, on both sides.
        int borderPoints = 0;

        for (const auto& point : { juce::Point<int> (size.x / 2, 0), juce::Point<int> (size.x / 2, size.y - 1), juce::Point<int> (0, size.y / 2), juce::Point<int> (size.x - 1, size.y / 2), juce::Point<int> (size.x / 3, 1), juce::Point<int> (1, size.y / 3) })
        {
            if (panelArea.expanded (1.0f).contains (point.toFloat()))
                continue;

            EXPECT_EQ (shown.getPixelAt (point.x, point.y), border) << point.toString();
            ++borderPoints;
        }

        EXPECT_EQ (borderPoints, 3) << "a border on two opposite sides";
        EXPECT_LT (border.getBrightness(), 0.4f);
        EXPECT_TRUE (border.isOpaque());
    }
}

// The film strips are scaled to the size their frames land on the screen (the window's scale
// times the display's), once for all open editors; a new scale is taken up after the resize has
// settled.
TEST_F (EditorPictureTest, StripsAreScaledToTheScreensPixelsAndShared)
{
    auto lookOf = [] (RuvidedorAudioProcessorEditor& editor, const juce::String& name) -> FilmStripLookAndFeel&
    {
        return dynamic_cast<FilmStripLookAndFeel&> (editor.findControl (name)->getLookAndFeel());
    };

    RuvidedorAudioProcessorEditor first (processor);
    RuvidedorAudioProcessorEditor second (processor);
    snapshot (first);
    snapshot (second);

    const struct
    {
        const char* name;
        int frameWidth, frameHeight;
    } controls[] = { { "bitrateKnob", 143, 474 }, { "shiftKnob", 142, 472 }, { "mixGainKnob", 173, 149 } };

    for (const auto& c : controls)
    {
        SCOPED_TRACE (c.name);
        const auto& strip = lookOf (first, c.name).getScaledStrip();
        ASSERT_TRUE (strip.isValid());
        EXPECT_EQ (strip.frameSize, juce::Point<int> (juce::roundToInt (c.frameWidth * 0.5), juce::roundToInt (c.frameHeight * 0.5)));
        EXPECT_EQ (strip.picture.getHeight(), strip.frameSize.y * (FilmStripLookAndFeel::lastFrame + 1));
        EXPECT_LE (strip.left + strip.picture.getWidth(), strip.frameSize.x);

        // The second editor draws from the very same pixels.
        EXPECT_EQ (lookOf (second, c.name).getScaledStrip().picture.getPixelData(), strip.picture.getPixelData());
    }

    // A display at twice the density: the first paint stretches what there is, the next after
    // the change settled copies frames scaled to the new pixel size.
    snapshot (first, 2.0f);
    EXPECT_EQ (lookOf (first, "bitrateKnob").getScaledStrip().frameSize.x, 72) << "rescaled during the paint";

    auto rescaled = [&]
    {
        for (const auto& c : controls)
        {
            if (lookOf (first, c.name).getScaledStrip().frameSize != juce::Point<int> (c.frameWidth, c.frameHeight))
                return false;
        }

        return true;
    };

    EXPECT_TRUE (testhelpers::pumpUntil (rescaled, 20000));
}

// Switched on, the disk drive is at work: a disk in its slot and the BUSY light lit. Switched
// off, the slot is empty and the light dark.
TEST_F (EditorPictureTest, TheDiskDriveHoldsItsDiskWhileOn)
{
    RuvidedorAudioProcessorEditor editor (processor);
    editor.setSize (ControlTable::baseWidth, ControlTable::baseHeight);
    auto& drive = *editor.findControl ("disk Button");

    // Areas of the drive's own picture (618 x 173): the middle of its slot and its activity light.
    const juce::Rectangle<int> slot (150, 72, 300, 16), light (512, 115, 16, 6);

    auto look = [&] (bool on)
    {
        setParameter (processor, "diskPower", on ? 1.0f : 0.0f);
        const auto picture = snapshot (drive);
        float slotBrightness = 0.0f, lightRed = 0.0f;

        for (int y = slot.getY(); y < slot.getBottom(); ++y)
            for (int x = slot.getX(); x < slot.getRight(); ++x)
                slotBrightness += picture.getPixelAt (x, y).getBrightness() / static_cast<float> (slot.getWidth() * slot.getHeight());

        for (int y = light.getY(); y < light.getBottom(); ++y)
            for (int x = light.getX(); x < light.getRight(); ++x)
                lightRed += picture.getPixelAt (x, y).getFloatRed() / static_cast<float> (light.getWidth() * light.getHeight());

        return std::make_pair (slotBrightness, lightRed);
    };

    const auto [slotOn, lightOn] = look (true);
    const auto [slotOff, lightOff] = look (false);

    EXPECT_GT (slotOn, slotOff + 0.05f) << "the disk's paler edge and label show only while on";
    EXPECT_GT (lightOn, 0.8f);
    EXPECT_LT (lightOff, 0.5f);
}

namespace
{
    /** Lies over the whole editor, transparent and deaf to the mouse, and counts its paints: any
        repaint anywhere in the window paints it too. */
    struct PaintCounter : juce::Component
    {
        PaintCounter()
        {
            setInterceptsMouseClicks (false, false);
        }

        void paint (juce::Graphics&) override
        {
            ++paints;
        }

        int paints = 0;
    };
} // namespace

// An open editor with silence at its input paints nothing at all: no meter, no timer-driven
// redraw. When the level moves, the meter paints again.
TEST_F (EditorPictureTest, AnIdleWindowPaintsNothing)
{
    // Another test's window coming and going on a shared display makes the X server ask this
    // window to paint again, which is no fault of the editor's: ctest runs this case on a virtual
    // display of its own ("editor_idle_window").
    if (std::getenv ("DISPLAY") == nullptr || std::getenv ("VANTREL3_OWN_DISPLAY") == nullptr)
        GTEST_SKIP() << "counts every paint: runs as the ctest editor_idle_window, on a display of its own";

    RuvidedorAudioProcessorEditor editor (processor);
    PaintCounter counter;
    editor.addAndMakeVisible (counter);
    counter.setBounds (editor.getLocalBounds());
    counter.setAlwaysOnTop (true);

    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (testhelpers::pumpUntil ([&]
        { return counter.paints > 0; },
        5000))
        << "the window never painted";

    // The first paints and the pictures' rebuild for the window's real scale (made on the
    // workers) take a while on a busy machine: wait until no picture is being made and a whole
    // second has passed without a paint before counting.
    auto lastPaints = counter.paints;
    auto quietSince = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (testhelpers::pumpUntil ([&]
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (counter.paints != lastPaints || ScaledPictureCache::numPending() != 0)
            {
                lastPaints = counter.paints;
                quietSince = now;
            }
            return now - quietSince > 1000; },
        60000))
        << "the window kept painting while it opened";

    counter.paints = 0;
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    testhelpers::pumpUntil ([&]
        { return juce::Time::getMillisecondCounter() > end; },
        12000);
    EXPECT_EQ (counter.paints, 0) << "paints in 10 s of silence";

    processor.leftLevel.peak = 0.5f;
    EXPECT_TRUE (testhelpers::pumpUntil ([&]
        { return counter.paints > 0; },
        2000))
        << "the meter no longer follows the level";

    editor.removeFromDesktop();
}

// Cutting off the columns no frame uses keeps exactly the others, pixel for pixel, and says
// where they began; a picture with nothing to cut, or without transparency, is kept as it is.
TEST (ScaledPictureTrim, KeepsExactlyTheColumnsSomeFrameUses)
{
    const struct
    {
        const char* name;
        juce::Image::PixelFormat format;
        juce::Range<int> used; // columns painted, in a 20 x 12 picture of 3 frames
        int expectedLeft, expectedWidth;
    } cases[] = {
        { "both sides cut", juce::Image::ARGB, { 5, 13 }, 5, 8 },
        { "left side cut", juce::Image::ARGB, { 3, 20 }, 3, 17 },
        { "nothing to cut", juce::Image::ARGB, { 0, 20 }, 0, 20 },
        { "opaque picture", juce::Image::RGB, { 5, 13 }, 0, 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Image picture (c.format, 20, 12, true);
        juce::Random random (7);

        // A different colour in every used pixel; in the opaque picture the rest stays black.
        for (int y = 0; y < 12; ++y)
            for (int x = c.used.getStart(); x < c.used.getEnd(); ++x)
                picture.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> (random.nextInt (256)), static_cast<juce::uint8> (random.nextInt (256)), static_cast<juce::uint8> (random.nextInt (256)), static_cast<juce::uint8> (1 + random.nextInt (255))));

        const auto kept = ScaledPictureCache::trimmed (picture, 3);
        ASSERT_TRUE (kept.isValid());
        EXPECT_EQ (kept.frameSize, juce::Point<int> (20, 4));
        EXPECT_EQ (kept.left, c.expectedLeft);
        ASSERT_EQ (kept.picture.getWidth(), c.expectedWidth);
        ASSERT_EQ (kept.picture.getHeight(), 12);

        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < c.expectedWidth; ++x)
                ASSERT_EQ (kept.picture.getPixelAt (x, y), picture.getPixelAt (x + c.expectedLeft, y)) << x << ", " << y;
    }
}
