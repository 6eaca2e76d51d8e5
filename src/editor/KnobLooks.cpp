// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/KnobLooks.h"

#include "editor/EmbeddedArtwork.h"

#include <EditorAssets.h>

// Builds on the compiled-in bitrate strip through VANTREL3_EMBEDDED_SIZES. Both constructors read
// frameWidth and frameHeight, so changing either constant changes how every strip given to this
// look is cut.
CustomLookAndFeelA::CustomLookAndFeelA()
    : FilmStripLookAndFeel (VANTREL3_EMBEDDED_SIZES (bitrateFaderStrip), frameWidth, frameHeight)
{
}

// The strip is moved in and must hold 143 x 474 frames like the compiled-in one. An empty image
// leaves the fader undrawn.
CustomLookAndFeelA::CustomLookAndFeelA (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeelB::CustomLookAndFeelB()
    : FilmStripLookAndFeel (VANTREL3_EMBEDDED_SIZES (sampleRatioFaderStrip), frameWidth, frameHeight)
{
}

CustomLookAndFeelB::CustomLookAndFeelB (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

// The shift fader's frames are 472 rows, two fewer than the other faders', so a strip made for
// those faders does not fit this look.
CustomLookAndFeelC::CustomLookAndFeelC()
    : FilmStripLookAndFeel (VANTREL3_EMBEDDED_SIZES (shiftFaderStrip), frameWidth, frameHeight)
{
}

CustomLookAndFeelC::CustomLookAndFeelC (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeelD::CustomLookAndFeelD()
    : FilmStripLookAndFeel (VANTREL3_EMBEDDED_SIZES (driveFaderStrip), frameWidth, frameHeight)
{
}

CustomLookAndFeelD::CustomLookAndFeelD (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeelE::CustomLookAndFeelE()
    : FilmStripLookAndFeel (VANTREL3_EMBEDDED_SIZES (widthFaderStrip), frameWidth, frameHeight)
{
}

CustomLookAndFeelE::CustomLookAndFeelE (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

// Only 2A, 2C, 2E and 2F pass a fourth argument. The other looks are built with three, taking the
// base class's mapping unchanged.
CustomLookAndFeel2A::CustomLookAndFeel2A()
    : FilmStripLookAndFeel (VANTREL3_EMBEDDED_SIZES (lowPassCutoffKnobStrip), frameWidth, frameHeight, 3000.0)
{
}

// Must pass the same 3000.0 as the default constructor, or the knob would map values differently
// depending on which strip it was built on.
CustomLookAndFeel2A::CustomLookAndFeel2A (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 3000.0)
{
}

CustomLookAndFeel2B::CustomLookAndFeel2B()
    : FilmStripLookAndFeel (VANTREL3_EMBEDDED_SIZES (lowPassResonanceKnobStrip), frameWidth, frameHeight)
{
}

CustomLookAndFeel2B::CustomLookAndFeel2B (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

// The high-pass cut-off passes 500.0 in both constructors, against the low-pass knob's 3000.0.
CustomLookAndFeel2C::CustomLookAndFeel2C()
    : FilmStripLookAndFeel (VANTREL3_EMBEDDED_SIZES (highPassCutoffKnobStrip), frameWidth, frameHeight, 500.0)
{
}

CustomLookAndFeel2C::CustomLookAndFeel2C (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 500.0)
{
}

CustomLookAndFeel2D::CustomLookAndFeel2D()
    : FilmStripLookAndFeel (VANTREL3_EMBEDDED_SIZES (highPassResonanceKnobStrip), frameWidth, frameHeight)
{
}

CustomLookAndFeel2D::CustomLookAndFeel2D (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

// The input and output gain looks (2E, 2F) both pass 0.0, so the two gain knobs share one value
// mapping.
CustomLookAndFeel2E::CustomLookAndFeel2E()
    : FilmStripLookAndFeel (VANTREL3_EMBEDDED_SIZES (inputGainKnobStrip), frameWidth, frameHeight, 0.0)
{
}

CustomLookAndFeel2E::CustomLookAndFeel2E (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 0.0)
{
}

CustomLookAndFeel2F::CustomLookAndFeel2F()
    : FilmStripLookAndFeel (VANTREL3_EMBEDDED_SIZES (outputGainKnobStrip), frameWidth, frameHeight, 0.0)
{
}

CustomLookAndFeel2F::CustomLookAndFeel2F (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 0.0)
{
}

// The mix knob passes no fourth argument, like the resonance knobs and the faders.
CustomLookAndFeel2G::CustomLookAndFeel2G()
    : FilmStripLookAndFeel (VANTREL3_EMBEDDED_SIZES (mixKnobStrip), frameWidth, frameHeight)
{
}

// Its frames are 173 x 149, the widest of the knob looks, so a strip from another knob does not
// line up with it.
CustomLookAndFeel2G::CustomLookAndFeel2G (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}
