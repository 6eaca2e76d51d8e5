// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoSignal.h"

#include <cmath>

juce::AudioBuffer<float> DemoSignal::make (double sampleRate, double seconds)
{
    // The length is truncated, so 2.5 s at 44100 Hz gives 110250 samples.
    const auto numSamples = static_cast<int> (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (20261212);

    const double chords[4][3] = { { 220.0, 261.63, 329.63 }, { 174.61, 220.0, 261.63 }, { 196.0, 246.94, 293.66 }, { 164.81, 207.65, 246.94 } };
    // At 96 beats a minute a beat is 0.625 s. The chord index changes every four beats (2.5 s), so
    // the four chords repeat every 10 s.
    const double beat = 60.0 / 96.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = i / sampleRate;
        const auto bar = static_cast<int> (t / (4.0 * beat)) % 4;
        const auto beatPhase = std::fmod (t, beat) / beat;
        // The envelope restarts each beat, and exp(-6) leaves about 0.25% of the bass by the
        // beat's end.
        const auto envelope = std::exp (-6.0 * beatPhase);

        double left = 0.0, right = 0.0;

        for (int n = 0; n < 3; ++n)
        {
            const auto f = chords[bar][n];
            // Voices are detuned 0.2% per index in opposite directions on the two sides, and the
            // right side is phase-shifted, which widens the stereo image.
            left += 0.12 * std::sin (juce::MathConstants<double>::twoPi * f * t * (1.0 + 0.002 * n));
            right += 0.12 * std::sin (juce::MathConstants<double>::twoPi * f * t * (1.0 - 0.002 * n) + 0.3 * n);
        }

        // The bass sits at a quarter of the chord's first frequency.
        const auto bass = 0.25 * envelope * std::sin (juce::MathConstants<double>::twoPi * chords[bar][0] * 0.25 * t);
        const auto hit = 0.2 * std::exp (-40.0 * beatPhase) * (random.nextDouble() * 2.0 - 1.0);

        buffer.setSample (0, i, static_cast<float> (left + bass + hit));
        buffer.setSample (1, i, static_cast<float> (right + bass + hit * 0.8));
    }

    return buffer;
}
