#include "editor/KnobLooks.h"

CustomLookAndFeelA::CustomLookAndFeelA (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeelB::CustomLookAndFeelB (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeelC::CustomLookAndFeelC (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeelD::CustomLookAndFeelD (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeelE::CustomLookAndFeelE (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeel2A::CustomLookAndFeel2A (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 3000.0)
{
}

CustomLookAndFeel2B::CustomLookAndFeel2B (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeel2C::CustomLookAndFeel2C (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 500.0)
{
}

CustomLookAndFeel2D::CustomLookAndFeel2D (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}

CustomLookAndFeel2E::CustomLookAndFeel2E (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 0.0)
{
}

CustomLookAndFeel2F::CustomLookAndFeel2F (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight, 0.0)
{
}

CustomLookAndFeel2G::CustomLookAndFeel2G (juce::Image strip)
    : FilmStripLookAndFeel (std::move (strip), frameWidth, frameHeight)
{
}
