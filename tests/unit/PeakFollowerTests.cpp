// SPDX-License-Identifier: GPL-3.0-or-later
// The meter's envelope follower: instant attack, 100 ms release.
#include "machines/PeakFollower.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Runs the follower count times on one input and returns only the last envelope; with a count
    // of 0 it returns 0 and never calls the follower.
    float feed (PeakFollower& follower, float value, int count)
    {
        float envelope = 0.0f;

        for (int i = 0; i < count; ++i)
            envelope = follower.processSample (value);

        return envelope;
    }
} // namespace

TEST (PeakFollower, JumpsToAPeakAndReleasesWithATenthOfASecond)
{
    PeakFollower follower;
    follower.prepare (48000.0f);

    EXPECT_EQ (follower.processSample (-1.0f), 1.0f);
    // 4800 samples at 48 kHz are 100 ms, so a release decaying from 1 must read e^-1 (about 0.368)
    // here and e^-2 another 100 ms later.
    EXPECT_NEAR (feed (follower, 0.0f, 4800), std::exp (-1.0f), 1e-3f);
    EXPECT_NEAR (feed (follower, 0.0f, 4800), std::exp (-2.0f), 1e-3f);
}

TEST (PeakFollower, OversAreNotClipped)
{
    PeakFollower follower;
    follower.prepare (44100.0f);
    EXPECT_EQ (follower.processSample (3.5f), 3.5f);
}

TEST (PeakFollower, PrepareRestartsTheEnvelope)
{
    PeakFollower follower;
    follower.prepare (48000.0f);
    follower.processSample (1.0f);
    feed (follower, 0.0f, 100);

    // After only 100 silent samples the envelope is still near 1, so reading exactly 0.25 shows
    // prepare cleared it.
    follower.prepare (48000.0f);
    EXPECT_EQ (follower.processSample (0.25f), 0.25f);
}
