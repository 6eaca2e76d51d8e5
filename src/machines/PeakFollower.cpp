// SPDX-License-Identifier: GPL-3.0-or-later
#include "PeakFollower.h"

#include <cmath>

void PeakFollower::prepare (float newSampleRate)
{
    sampleRate = newSampleRate;
    envelope = 0.0f;
    // An attack coefficient of 1 makes processSample() jump the envelope straight to any louder
    // input.
    attackCoefficient = 1.0f;
    // The pole sets a 0.1 s time constant: at 48000 Hz it is exp(-1/4800), about 0.99979, so the
    // release step is about 0.00021.
    releasePole = std::exp (-1.0f / (releaseTime * sampleRate));
    releaseCoefficient = 1.0f - releasePole;
}
