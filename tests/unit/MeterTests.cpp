// SPDX-License-Identifier: GPL-3.0-or-later
// The level meter's film strips: which frame a level lights, and the two channels side by side.
#include "editor/FilmStripComponent.h"
#include "editor/MeterComponent.h"
#include "helpers/CodedStrips.h"

#include <gtest/gtest.h>

#include <cmath>

using testhelpers::frameAt;
using testhelpers::makeCodedStrip;
using testhelpers::noFrame;

TEST (FilmStrip, ShowsTheLevelLinearlyInFifteenFrames)
{
    const float exactlyFourteenFifteenths = 14.0f / 15.0f;

    const struct
    {
        const char* what;
        float level;
        int expectedFrame;
    } cases[] = {
        { "silence", 0.0f, 0 },
        { "negative", -0.5f, 0 },
        { "-20 dBFS", 0.1f, 1 },
        { "-6 dBFS", 0.5f, 7 },
        { "a hair below 14/15", std::nextafter (exactlyFourteenFifteenths, 0.0f), 13 },
        { "exactly 14/15", exactlyFourteenFifteenths, 14 },
        { "full scale", 1.0f, 14 },
        { "an over", 3.5f, 14 },
    };

    // Frames of 4 x 3 stretched over a 40 x 30 component: the frame fills it.
    std::atomic<float> level { 0.0f };
    FilmStripComponent strip (level, 1.0f);
    strip.image = makeCodedStrip (4, 3, 15);
    strip.numFrames = 15;
    strip.setBounds (0, 0, 40, 30);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        level = c.level;
        const auto picture = testhelpers::render (strip);
        EXPECT_EQ (frameAt (picture, 20, 15), c.expectedFrame);
        EXPECT_EQ (frameAt (picture, 1, 1), c.expectedFrame);
        EXPECT_EQ (frameAt (picture, 38, 28), c.expectedFrame);
    }
}

TEST (FilmStrip, DrawsNothingWithoutAPicture)
{
    std::atomic<float> level { 0.5f };
    FilmStripComponent strip (level, 1.0f);
    strip.numFrames = 15;
    strip.setBounds (0, 0, 40, 30);

    const auto picture = testhelpers::render (strip);

    EXPECT_EQ (frameAt (picture, 20, 15), noFrame);
    EXPECT_EQ (frameAt (picture, 0, 0), noFrame);
}

// The picture of channel A lights the left half of each frame and that of channel B the right
// half; the meter shows both over each other at its fixed 156 x 274 rectangle.
TEST (Meter, ShowsEachChannelsPeakInItsOwnBar)
{
    constexpr int width = 156, height = 274;
    RuvidedorAudioProcessor::Level left, right;
    MeterComponent meter (left,
        right,
        makeCodedStrip (width, height, 15, { 0, 0, width / 2, height }),
        makeCodedStrip (width, height, 15, { width / 2, 0, width / 2, height }));
    meter.setBounds (0, 0, 1097, 274);

    const struct
    {
        float leftPeak, rightPeak;
        int leftFrame, rightFrame;
    } cases[] = {
        { 0.5f, 1.2f, 7, 14 },
        { 1.0f, 0.0f, 14, 0 },
        { 0.0f, 0.1f, 0, 1 },
    };

    for (const auto& c : cases)
    {
        left.peak = c.leftPeak;
        right.peak = c.rightPeak;
        const auto picture = testhelpers::render (meter);

        EXPECT_EQ (frameAt (picture, 40, 137), c.leftFrame) << c.leftPeak;
        EXPECT_EQ (frameAt (picture, 116, 137), c.rightFrame) << c.rightPeak;
        EXPECT_EQ (frameAt (picture, width + 10, 137), noFrame);
    }
}
