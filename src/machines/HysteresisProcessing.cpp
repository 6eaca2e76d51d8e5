#include "machines/HysteresisProcessing.h"

#include <cmath>

void HysteresisProcessing::configure (double saturation, double width, double reversibility) noexcept
{
    saturationLevel = 0.5 + 1.5 * (1.0 - saturation);
    shapeParameter = saturationLevel / (0.01 + 6.0 * width);
    reversibleFraction = std::sqrt (1.0 - reversibility) - 0.01;
    pinningParameter = 0.47875;
    magnetisationLimit = 20.0;

    irreversibleFraction = 1.0 - reversibleFraction;
    slopeScale = saturationLevel / shapeParameter;
    slopeScaleCoupled = slopeScale * couplingParameter;
    reversibleSlope = reversibleFraction * slopeScale;
    reversibleSlopeCoupled = reversibleSlope * couplingParameter;
    curvatureTerm = reversibleSlopeCoupled / shapeParameter;
    curvatureTermCoupled = reversibleSlopeCoupled * couplingParameter / shapeParameter;
}

void HysteresisProcessing::setSampleRate (double newRate) noexcept
{
    rate = newRate;
    period = 1.0 / rate;
    step = period / 1.9;
    derivativeScale = 1.8 / period;
}

void HysteresisProcessing::setSolver (int iterations) noexcept
{
    solver = &HysteresisProcessing::NR;
    iterationCount = iterations;
}

double HysteresisProcessing::hysteresisFunc (double M, double H, double dH) noexcept
{
    q = (couplingParameter * M + H) / shapeParameter;
    cothQ = 1.0 / std::tanh (q);
    nearZero = q > -0.001 && q < 0.001;

    const auto langevin = nearZero ? q / 3.0 : cothQ - 1.0 / q;
    anhystereticGap = saturationLevel * langevin - M;

    direction = dH >= 0.0 ? 1.0 : -1.0;
    const auto gapSign = anhystereticGap > 0.0 ? 1.0 : (anhystereticGap < 0.0 ? -1.0 : 0.0);
    gapAligned = gapSign == direction ? 1.0 : 0.0;

    langevinSlope = nearZero ? 1.0 / 3.0 : 1.0 / (q * q) - cothQ * cothQ + 1.0;

    irreversibleGain = irreversibleFraction * gapAligned;
    irreversibleDenominator = irreversibleFraction * direction * pinningParameter - couplingParameter * anhystereticGap;
    irreversibleTerm = irreversibleGain * anhystereticGap / irreversibleDenominator;
    reversibleTerm = reversibleSlope * langevinSlope;
    couplingDenominator = 1.0 - reversibleSlopeCoupled * langevinSlope;

    return (irreversibleTerm + reversibleTerm) * dH / couplingDenominator;
}

double HysteresisProcessing::NR (double H, double dH) noexcept
{
    auto M = lastMagnetisation;
    const auto lastRate = hysteresisFunc (lastMagnetisation, lastField, lastFieldRate);

    for (int i = 0; i < iterationCount; ++i)
    {
        const auto g = hysteresisFunc (M, H, dH);
        const auto curvature = nearZero ? q * -0.13333333333333333
                                        : 2.0 * cothQ * (cothQ * cothQ - 1.0) - 2.0 / (q * q * q);
        const auto gapSlope = slopeScaleCoupled * langevinSlope - 1.0;
        const auto irreversibleSlope = irreversibleGain
                                       * (gapSlope / irreversibleDenominator
                                           + couplingParameter * anhystereticGap * gapSlope / (irreversibleDenominator * irreversibleDenominator));
        const auto reversibleCurvature = curvatureTerm * curvature;
        const auto slope = ((irreversibleSlope + reversibleCurvature) * dH + g * curvatureTermCoupled * curvature) / couplingDenominator;

        M -= (M - lastMagnetisation - step * (g + lastRate)) / (1.0 - step * slope);
    }

    return M;
}
