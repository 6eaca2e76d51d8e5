// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/FilmStripLookAndFeel.h"

// The looks of the editor's twelve sliders: the film-strip look bound to each control's strip
// picture, frame size and value mapping. Each can also be built on another strip of the same
// frame size (an empty one draws nothing).

/** The look of the bitrateKnob fader: 143 x 474 frames of `bitrateFaderStrip`. */
class CustomLookAndFeelA : public FilmStripLookAndFeel
{
public:
    static constexpr int frameWidth = 143;
    static constexpr int frameHeight = 474;

    /** Builds the look on its compiled-in strip. Message thread. */
    CustomLookAndFeelA();

    /** Builds the look on `strip`, 129 frames of frameWidth x frameHeight. */
    explicit CustomLookAndFeelA (juce::Image strip);
};

/** The look of the sampleRatioKnob fader: 142 x 474 frames of `sampleRatioFaderStrip`. */
class CustomLookAndFeelB : public FilmStripLookAndFeel
{
public:
    static constexpr int frameWidth = 142;
    static constexpr int frameHeight = 474;

    /** Builds the look on its compiled-in strip. Message thread. */
    CustomLookAndFeelB();

    /** Builds the look on `strip`, 129 frames of frameWidth x frameHeight. */
    explicit CustomLookAndFeelB (juce::Image strip);
};

/** The look of the shiftKnob fader (its frames are two rows shorter than the other faders'): 142 x 472 frames of `shiftFaderStrip`. */
class CustomLookAndFeelC : public FilmStripLookAndFeel
{
public:
    static constexpr int frameWidth = 142;
    static constexpr int frameHeight = 472;

    /** Builds the look on its compiled-in strip. Message thread. */
    CustomLookAndFeelC();

    /** Builds the look on `strip`, 129 frames of frameWidth x frameHeight. */
    explicit CustomLookAndFeelC (juce::Image strip);
};

/** The look of the driveKnob fader: 142 x 474 frames of `driveFaderStrip`. */
class CustomLookAndFeelD : public FilmStripLookAndFeel
{
public:
    static constexpr int frameWidth = 142;
    static constexpr int frameHeight = 474;

    /** Builds the look on its compiled-in strip. Message thread. */
    CustomLookAndFeelD();

    /** Builds the look on `strip`, 129 frames of frameWidth x frameHeight. */
    explicit CustomLookAndFeelD (juce::Image strip);
};

/** The look of the widthKnob fader: 142 x 474 frames of `widthFaderStrip`. */
class CustomLookAndFeelE : public FilmStripLookAndFeel
{
public:
    static constexpr int frameWidth = 142;
    static constexpr int frameHeight = 474;

    /** Builds the look on its compiled-in strip. Message thread. */
    CustomLookAndFeelE();

    /** Builds the look on `strip`, 129 frames of frameWidth x frameHeight. */
    explicit CustomLookAndFeelE (juce::Image strip);
};

/** The look of the low-pass cut-off knob (lpfKnob), skewed around 3000 Hz: 153 x 153 frames of `lowPassCutoffKnobStrip`. */
class CustomLookAndFeel2A : public FilmStripLookAndFeel
{
public:
    static constexpr int frameWidth = 153;
    static constexpr int frameHeight = 153;

    /** Builds the look on its compiled-in strip. Message thread. */
    CustomLookAndFeel2A();

    /** Builds the look on `strip`, 129 frames of frameWidth x frameHeight. */
    explicit CustomLookAndFeel2A (juce::Image strip);
};

/** The look of the low-pass resonance knob (lpfresKnob): 155 x 154 frames of `lowPassResonanceKnobStrip`. */
class CustomLookAndFeel2B : public FilmStripLookAndFeel
{
public:
    static constexpr int frameWidth = 155;
    static constexpr int frameHeight = 154;

    /** Builds the look on its compiled-in strip. Message thread. */
    CustomLookAndFeel2B();

    /** Builds the look on `strip`, 129 frames of frameWidth x frameHeight. */
    explicit CustomLookAndFeel2B (juce::Image strip);
};

/** The look of the high-pass cut-off knob (hpfKnob), skewed around 500 Hz: 154 x 152 frames of `highPassCutoffKnobStrip`. */
class CustomLookAndFeel2C : public FilmStripLookAndFeel
{
public:
    static constexpr int frameWidth = 154;
    static constexpr int frameHeight = 152;

    /** Builds the look on its compiled-in strip. Message thread. */
    CustomLookAndFeel2C();

    /** Builds the look on `strip`, 129 frames of frameWidth x frameHeight. */
    explicit CustomLookAndFeel2C (juce::Image strip);
};

/** The look of the high-pass resonance knob (hpfresKnob): 155 x 151 frames of `highPassResonanceKnobStrip`. */
class CustomLookAndFeel2D : public FilmStripLookAndFeel
{
public:
    static constexpr int frameWidth = 155;
    static constexpr int frameHeight = 151;

    /** Builds the look on its compiled-in strip. Message thread. */
    CustomLookAndFeel2D();

    /** Builds the look on `strip`, 129 frames of frameWidth x frameHeight. */
    explicit CustomLookAndFeel2D (juce::Image strip);
};

/** The look of the input gain knob (inputGainKnob), skewed around 0 dB: 166 x 151 frames of `inputGainKnobStrip`. */
class CustomLookAndFeel2E : public FilmStripLookAndFeel
{
public:
    static constexpr int frameWidth = 166;
    static constexpr int frameHeight = 151;

    /** Builds the look on its compiled-in strip. Message thread. */
    CustomLookAndFeel2E();

    /** Builds the look on `strip`, 129 frames of frameWidth x frameHeight. */
    explicit CustomLookAndFeel2E (juce::Image strip);
};

/** The look of the output gain knob (outputGainKnob), skewed around 0 dB: 165 x 151 frames of `outputGainKnobStrip`. */
class CustomLookAndFeel2F : public FilmStripLookAndFeel
{
public:
    static constexpr int frameWidth = 165;
    static constexpr int frameHeight = 151;

    /** Builds the look on its compiled-in strip. Message thread. */
    CustomLookAndFeel2F();

    /** Builds the look on `strip`, 129 frames of frameWidth x frameHeight. */
    explicit CustomLookAndFeel2F (juce::Image strip);
};

/** The look of the mix knob (mixGainKnob): 173 x 149 frames of `mixKnobStrip`. */
class CustomLookAndFeel2G : public FilmStripLookAndFeel
{
public:
    static constexpr int frameWidth = 173;
    static constexpr int frameHeight = 149;

    /** Builds the look on its compiled-in strip. Message thread. */
    CustomLookAndFeel2G();

    /** Builds the look on `strip`, 129 frames of frameWidth x frameHeight. */
    explicit CustomLookAndFeel2G (juce::Image strip);
};
