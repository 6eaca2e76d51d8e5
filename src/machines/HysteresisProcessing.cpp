// SPDX-License-Identifier: GPL-3.0-or-later
#include "machines/HysteresisProcessing.h"

#include <atomic>
#include <cmath>
#include <initializer_list>

namespace hysteresis_kernel
{
    // The baseline build: every product and sum rounded on its own.
    template <typename V>
    inline V mulAdd (V a, V b, V c) noexcept
    {
        // Each product is rounded before the sum, so results can differ in the last bits from the
        // fused builds, which round once.
        return a * b + c;
    }
} // namespace hysteresis_kernel

#include "machines/HysteresisKernel.h"

namespace
{
    /** The build for one kind of arithmetic, or nullptr where this processor cannot run it. */
    const HysteresisKernel* kernelFor (HysteresisProcessing::Arithmetic arithmetic) noexcept
    {
        using Arithmetic = HysteresisProcessing::Arithmetic;

        // The baseline build needs no processor check, so this arithmetic always has a kernel.
        if (arithmetic == Arithmetic::baseline)
            return &hysteresis_kernel::kernel;

#if defined(__x86_64__) || defined(__i386__)
        // The statics query the processor once, on the first call, and later calls reuse the
        // answer.
        static const auto hasFused = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
        // Wide registers are only offered where the fused checks also pass, so a processor never
        // gets the wide build without the plain fused one.
        static const auto hasWideRegisters = hasFused && __builtin_cpu_supports ("avx512f")
                                             && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512dq");

        if (arithmetic == Arithmetic::fused)
            return hasFused ? fusedHysteresisKernel() : nullptr;

        if (arithmetic == Arithmetic::fusedWideRegisters)
            return hasWideRegisters ? fusedWideRegisterHysteresisKernel() : nullptr;
#endif

        // Off x86 every arithmetic but the baseline ends here and is reported unavailable.
        return nullptr;
    }

    const HysteresisKernel* fastestKernel() noexcept
    {
        using Arithmetic = HysteresisProcessing::Arithmetic;

        // Tries the widest build first, then fused; the final baseline lookup cannot be null, so
        // the result is never null.
        for (const auto arithmetic : { Arithmetic::fusedWideRegisters, Arithmetic::fused })
            if (const auto* kernel = kernelFor (arithmetic))
                return kernel;

        return kernelFor (Arithmetic::baseline);
    }

    std::atomic<const HysteresisKernel*>& selectedKernel() noexcept
    {
        // Chosen once, on first use, from what the processor supports; being atomic, useArithmetic
        // can replace it while other threads read it.
        static std::atomic<const HysteresisKernel*> selected { fastestKernel() };
        return selected;
    }

    const HysteresisKernel& activeKernel() noexcept
    {
        // Only the pointer itself is needed, and it always points at a kernel object with static
        // lifetime.
        return *selectedKernel().load (std::memory_order_relaxed);
    }
} // namespace

bool HysteresisProcessing::isAvailable (Arithmetic arithmetic) noexcept
{
    return kernelFor (arithmetic) != nullptr;
}

HysteresisProcessing::Arithmetic HysteresisProcessing::getArithmetic() noexcept
{
    // Matches the active kernel's address against each arithmetic's build in this order, falling
    // back to baseline if none matches.
    for (const auto arithmetic : { Arithmetic::baseline, Arithmetic::fused, Arithmetic::fusedWideRegisters })
        if (kernelFor (arithmetic) == &activeKernel())
            return arithmetic;

    return Arithmetic::baseline;
}

bool HysteresisProcessing::useArithmetic (Arithmetic arithmetic) noexcept
{
    const auto* kernel = kernelFor (arithmetic);

    if (kernel == nullptr)
        return false;

    // process reads the kernel for each sample and processBlock once per block, so the change
    // takes effect at the next call of either.
    selectedKernel().store (kernel);
    return true;
}

void HysteresisProcessing::configure (double saturation, double width, double reversibility) noexcept
{
    // Saturation maps linearly onto the level: saturation 0 gives 2.0 and saturation 1 gives 0.5;
    // the shape parameter then divides that level by 0.01 + 6 × width, so width 0 gives 200 at
    // saturation 0.
    saturationLevel = 0.5 + 1.5 * (1.0 - saturation);
    shapeParameter = saturationLevel / (0.01 + 6.0 * width);
    // Reversibility 0 gives 0.99 and reversibility 1 gives −0.01.
    reversibleFraction = std::sqrt (1.0 - reversibility) - 0.01;
    pinningParameter = 0.47875;
    magnetisationLimit = 20.0;

    // The derived terms use whatever couplingParameter holds now, so a later change to it leaves
    // them stale until configure runs again.
    inverseShape = 1.0 / shapeParameter;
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
    // At 48000 Hz the period is about 20.8 µs, so derivativeScale is 1.8 × 48000 = 86400.
    period = 1.0 / rate;
    step = period / 1.9;
    derivativeScale = 1.8 / period;
}

void HysteresisProcessing::setSolver (int iterations) noexcept
{
    // The Newton-Raphson solver is chosen whatever the count; only the iteration count varies.
    solver = &HysteresisProcessing::NR;
    iterationCount = iterations;
}

HysteresisConstants HysteresisProcessing::kernelConstants() const noexcept
{
    // Positional initialisation, so the order must follow the field order of HysteresisConstants.
    return { saturationLevel,
        inverseShape,
        couplingParameter * inverseShape,
        couplingParameter,
        irreversibleFraction * pinningParameter,
        irreversibleFraction,
        slopeScaleCoupled,
        reversibleSlope,
        reversibleSlopeCoupled,
        curvatureTerm,
        curvatureTermCoupled,
        step,
        derivativeScale,
        magnetisationLimit };
}

void HysteresisProcessing::setHistory (const HysteresisHistory& h) noexcept
{
    lastMagnetisation = h.magnetisation;
    lastField = h.field;
    lastFieldRate = h.fieldRate;
}

double HysteresisProcessing::hysteresisFunc (double M, double H, double dH) noexcept
{
    // The model function as written, for inspection; the solver uses an equivalent form.
    q = (couplingParameter * M + H) / shapeParameter;
    // For q within ±0.001 the series q/3 and slope 1/3 replace coth(q) − 1/q, which would lose
    // precision or divide by zero there.
    cothQ = 1.0 / std::tanh (q);
    nearZero = q > -0.001 && q < 0.001;

    const auto langevin = nearZero ? q / 3.0 : cothQ - 1.0 / q;
    anhystereticGap = saturationLevel * langevin - M;
    direction = dH >= 0.0 ? 1.0 : -1.0;
    // 1 only when the gap's sign matches the direction of the field change; a zero gap gives 0.
    gapAligned = (anhystereticGap > 0.0 && direction > 0.0) || (anhystereticGap < 0.0 && direction < 0.0) ? 1.0 : 0.0;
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
    return activeKernel().solve (kernelConstants(), history(), H, dH, iterationCount);
}

double HysteresisProcessing::process (double x) noexcept
{
    const auto field = x;
    // A first difference scaled by derivativeScale, less 0.8 of the previous rate, which damps the
    // estimate.
    const auto fieldRate = derivativeScale * (field - lastField) - 0.8 * lastFieldRate;
    auto magnetisation = (this->*solver) (field, fieldRate);

    // A runaway of either sign, or a NaN, becomes a short dropout instead of a stuck or
    // dangerously loud output.
    if (! (magnetisation >= -magnetisationLimit && magnetisation <= magnetisationLimit))
        magnetisation = 0.0;

    // The history keeps the clamped value, so a zeroed sample is also the next sample's starting
    // magnetisation.
    lastMagnetisation = magnetisation;
    lastField = field;
    lastFieldRate = fieldRate;
    return magnetisation;
}

void HysteresisProcessing::processBlock (float* samples, size_t numSamples) noexcept
{
    // Only the Newton-Raphson solver has a block kernel; any other solver goes sample by sample
    // through process.
    if (solver != &HysteresisProcessing::NR)
    {
        for (size_t i = 0; i < numSamples; ++i)
            samples[i] = static_cast<float> (process (static_cast<double> (samples[i])));

        return;
    }

    // The kernel advances a copy of the history across the block; it is written back afterwards.
    auto h = history();
    activeKernel().runOne (kernelConstants(), h, samples, numSamples, iterationCount);
    setHistory (h);
}

void HysteresisProcessing::processPair (HysteresisProcessing& first,
    HysteresisProcessing& second,
    float* firstSamples,
    float* secondSamples,
    size_t numSamples) noexcept
{
    // The pair runs the Newton-Raphson solver; should either model use another solver, or the
    // two differ in iterations, each runs on its own.
    if (first.solver != &HysteresisProcessing::NR || second.solver != &HysteresisProcessing::NR
        || first.iterationCount != second.iterationCount)
    {
        first.processBlock (firstSamples, numSamples);
        second.processBlock (secondSamples, numSamples);
        return;
    }

    auto a = first.history(), b = second.history();
    // Each model keeps its own constants and history; the shared iteration count is first's, equal
    // to second's by the check above.
    activeKernel().runPair (first.kernelConstants(), second.kernelConstants(), a, b, firstSamples, secondSamples, numSamples, first.iterationCount);
    first.setHistory (a);
    second.setHistory (b);
}
