// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/KnobLooks.h"

#include <EditorAssets.h>

CustomLookAndFeelA::CustomLookAndFeelA()
    : FilmStripLookAndFeel (EditorAssets::bitrateFaderStrip, EditorAssets::bitrateFaderStripSize, frameWidth, frameHeight)
{
}

CustomLookAndFeelA::CustomLookAndFeelA (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeelB::CustomLookAndFeelB()
    : FilmStripLookAndFeel (EditorAssets::sampleRatioFaderStrip, EditorAssets::sampleRatioFaderStripSize, frameWidth, frameHeight)
{
}

CustomLookAndFeelB::CustomLookAndFeelB (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeelC::CustomLookAndFeelC()
    : FilmStripLookAndFeel (EditorAssets::shiftFaderStrip, EditorAssets::shiftFaderStripSize, frameWidth, frameHeight)
{
}

CustomLookAndFeelC::CustomLookAndFeelC (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeelD::CustomLookAndFeelD()
    : FilmStripLookAndFeel (EditorAssets::driveFaderStrip, EditorAssets::driveFaderStripSize, frameWidth, frameHeight)
{
}

CustomLookAndFeelD::CustomLookAndFeelD (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeelE::CustomLookAndFeelE()
    : FilmStripLookAndFeel (EditorAssets::widthFaderStrip, EditorAssets::widthFaderStripSize, frameWidth, frameHeight)
{
}

CustomLookAndFeelE::CustomLookAndFeelE (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeel2A::CustomLookAndFeel2A()
    : FilmStripLookAndFeel (EditorAssets::lowPassCutoffKnobStrip, EditorAssets::lowPassCutoffKnobStripSize, frameWidth, frameHeight, 3000.0)
{
}

CustomLookAndFeel2A::CustomLookAndFeel2A (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 3000.0)
{
}

CustomLookAndFeel2B::CustomLookAndFeel2B()
    : FilmStripLookAndFeel (EditorAssets::lowPassResonanceKnobStrip, EditorAssets::lowPassResonanceKnobStripSize, frameWidth, frameHeight)
{
}

CustomLookAndFeel2B::CustomLookAndFeel2B (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeel2C::CustomLookAndFeel2C()
    : FilmStripLookAndFeel (EditorAssets::highPassCutoffKnobStrip, EditorAssets::highPassCutoffKnobStripSize, frameWidth, frameHeight, 500.0)
{
}

CustomLookAndFeel2C::CustomLookAndFeel2C (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 500.0)
{
}

CustomLookAndFeel2D::CustomLookAndFeel2D()
    : FilmStripLookAndFeel (EditorAssets::highPassResonanceKnobStrip, EditorAssets::highPassResonanceKnobStripSize, frameWidth, frameHeight)
{
}

CustomLookAndFeel2D::CustomLookAndFeel2D (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeel2E::CustomLookAndFeel2E()
    : FilmStripLookAndFeel (EditorAssets::inputGainKnobStrip, EditorAssets::inputGainKnobStripSize, frameWidth, frameHeight, 0.0)
{
}

CustomLookAndFeel2E::CustomLookAndFeel2E (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 0.0)
{
}

CustomLookAndFeel2F::CustomLookAndFeel2F()
    : FilmStripLookAndFeel (EditorAssets::outputGainKnobStrip, EditorAssets::outputGainKnobStripSize, frameWidth, frameHeight, 0.0)
{
}

CustomLookAndFeel2F::CustomLookAndFeel2F (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 0.0)
{
}

CustomLookAndFeel2G::CustomLookAndFeel2G()
    : FilmStripLookAndFeel (EditorAssets::mixKnobStrip, EditorAssets::mixKnobStripSize, frameWidth, frameHeight)
{
}

CustomLookAndFeel2G::CustomLookAndFeel2G (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}
