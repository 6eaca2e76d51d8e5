// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/KnobLooks.h"

#include "editor/EmbeddedArtwork.h"

#include <EditorAssets.h>

CustomLookAndFeelA::CustomLookAndFeelA()
    : CustomLookAndFeelA (EmbeddedArtwork::picture (EditorAssets::bitrateFaderStrip, EditorAssets::bitrateFaderStripSize))
{
}

CustomLookAndFeelA::CustomLookAndFeelA (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeelB::CustomLookAndFeelB()
    : CustomLookAndFeelB (EmbeddedArtwork::picture (EditorAssets::sampleRatioFaderStrip, EditorAssets::sampleRatioFaderStripSize))
{
}

CustomLookAndFeelB::CustomLookAndFeelB (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeelC::CustomLookAndFeelC()
    : CustomLookAndFeelC (EmbeddedArtwork::picture (EditorAssets::shiftFaderStrip, EditorAssets::shiftFaderStripSize))
{
}

CustomLookAndFeelC::CustomLookAndFeelC (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeelD::CustomLookAndFeelD()
    : CustomLookAndFeelD (EmbeddedArtwork::picture (EditorAssets::driveFaderStrip, EditorAssets::driveFaderStripSize))
{
}

CustomLookAndFeelD::CustomLookAndFeelD (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeelE::CustomLookAndFeelE()
    : CustomLookAndFeelE (EmbeddedArtwork::picture (EditorAssets::widthFaderStrip, EditorAssets::widthFaderStripSize))
{
}

CustomLookAndFeelE::CustomLookAndFeelE (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeel2A::CustomLookAndFeel2A()
    : CustomLookAndFeel2A (EmbeddedArtwork::picture (EditorAssets::lowPassCutoffKnobStrip, EditorAssets::lowPassCutoffKnobStripSize))
{
}

CustomLookAndFeel2A::CustomLookAndFeel2A (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 3000.0)
{
}

CustomLookAndFeel2B::CustomLookAndFeel2B()
    : CustomLookAndFeel2B (EmbeddedArtwork::picture (EditorAssets::lowPassResonanceKnobStrip, EditorAssets::lowPassResonanceKnobStripSize))
{
}

CustomLookAndFeel2B::CustomLookAndFeel2B (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeel2C::CustomLookAndFeel2C()
    : CustomLookAndFeel2C (EmbeddedArtwork::picture (EditorAssets::highPassCutoffKnobStrip, EditorAssets::highPassCutoffKnobStripSize))
{
}

CustomLookAndFeel2C::CustomLookAndFeel2C (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 500.0)
{
}

CustomLookAndFeel2D::CustomLookAndFeel2D()
    : CustomLookAndFeel2D (EmbeddedArtwork::picture (EditorAssets::highPassResonanceKnobStrip, EditorAssets::highPassResonanceKnobStripSize))
{
}

CustomLookAndFeel2D::CustomLookAndFeel2D (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeel2E::CustomLookAndFeel2E()
    : CustomLookAndFeel2E (EmbeddedArtwork::picture (EditorAssets::inputGainKnobStrip, EditorAssets::inputGainKnobStripSize))
{
}

CustomLookAndFeel2E::CustomLookAndFeel2E (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 0.0)
{
}

CustomLookAndFeel2F::CustomLookAndFeel2F()
    : CustomLookAndFeel2F (EmbeddedArtwork::picture (EditorAssets::outputGainKnobStrip, EditorAssets::outputGainKnobStripSize))
{
}

CustomLookAndFeel2F::CustomLookAndFeel2F (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 0.0)
{
}

CustomLookAndFeel2G::CustomLookAndFeel2G()
    : CustomLookAndFeel2G (EmbeddedArtwork::picture (EditorAssets::mixKnobStrip, EditorAssets::mixKnobStripSize))
{
}

CustomLookAndFeel2G::CustomLookAndFeel2G (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}
