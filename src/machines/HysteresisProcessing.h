// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

/** The model's constants as the per-sample arithmetic uses them: products and quotients of the
    model settings, formed once when a setting or the rate changes. */
struct HysteresisConstants
{
    double saturationLevel, inverseShape, couplingOverShape, coupling, pinningIrreversible, irreversibleFraction;
    double slopeScaleCoupled, reversibleSlope, reversibleSlopeCoupled, curvatureTerm, curvatureTermCoupled;
    double step, derivativeScale, limit;
};

/** What the model carries from one sample to the next. */
struct HysteresisHistory
{
    double magnetisation, field, fieldRate;
};

/** The per-sample arithmetic, built for the baseline instruction set and for processors with
    fused multiply-add; the two agree to rounding. */
struct HysteresisKernel
{
    double (*solve) (const HysteresisConstants&, const HysteresisHistory&, double field, double fieldRate, int iterations) noexcept;
    void (*runOne) (const HysteresisConstants&, HysteresisHistory&, float* samples, size_t numSamples, int iterations) noexcept;
    void (*runPair) (const HysteresisConstants&,
        const HysteresisConstants&,
        HysteresisHistory&,
        HysteresisHistory&,
        float* firstSamples,
        float* secondSamples,
        size_t numSamples,
        int iterations) noexcept;
};

#if defined(__x86_64__) || defined(__i386__)
/** The arithmetic with fused multiply-add, encoded for AVX2. Call only after checking that the
    processor has AVX2 and FMA. */
const HysteresisKernel* fusedHysteresisKernel() noexcept;

/** The same fused arithmetic encoded for AVX-512 (twice the vector registers, and mask registers
    for the selections); it computes the same bits. Call only after checking that the processor
    has AVX-512 F, VL and DQ. */
const HysteresisKernel* fusedWideRegisterHysteresisKernel() noexcept;
#endif

/**
    Magnetic hysteresis of one tape channel, after Jiles and Atherton.

    The audio signal is the applied field H; the output is the magnetisation M. The model's
    differential equation is integrated with the implicit trapezoidal rule and solved by
    Newton-Raphson iterations, in double precision, at the rate set by setSampleRate() (the host
    rate times the oversampling factor).

    The history (last magnetisation, field and field derivative) is carried from sample to sample
    and is never reset: not by a rate change, not by the owner's prepare.
*/
class HysteresisProcessing
{
public:
    /** Builds the model with its default constants (M_s = 1, a = 0.25, c = 0.17) at 48 kHz. */
    HysteresisProcessing() = default;

    /** Sets saturation magnetisation, anhysteretic shape and reversible share from the three
        character settings of a machine (each 0..1) and recomputes the cached products.
        Called once by the owning machine's constructor. */
    void configure (double saturation, double width, double reversibility) noexcept;

    /** Sets the rate in Hz at which the model runs; the history is kept.
        Called at prepare time and when the oversampling factor changes. */
    void setSampleRate (double newRate) noexcept;

    /** Selects the Newton-Raphson solver with the given number of iterations per sample (0 or
        less keeps the magnetisation where it is). Audio thread, once per block. */
    void setSolver (int iterations) noexcept;

    /** One model-rate sample: field derivative, solve, blow-up guard, history update.
        Returns the new magnetisation. Audio thread. */
    double process (double x) noexcept;

    /** Runs the model over a block of model-rate samples, replacing each by the magnetisation.
        The results equal calling process() on each sample in turn. Audio thread. */
    void processBlock (float* samples, size_t numSamples) noexcept;

    /** Runs two models (the two channels of a machine) over their own sample streams in one
        pass, both in the lanes of one vector register; each sample is replaced by the
        magnetisation. The results equal calling process() on each model in turn. Audio thread. */
    static void processPair (HysteresisProcessing& first, HysteresisProcessing& second, float* firstSamples, float* secondSamples, size_t numSamples) noexcept;

    /** The builds of the per-sample arithmetic: every product and sum rounded on its own, or
        with fused multiply-add in AVX2 or AVX-512 encoding (the last two compute the same bits). */
    enum class Arithmetic
    {
        baseline,
        fused,
        fusedWideRegisters
    };

    /** Whether this processor can run a build, which build the model uses, and a switch to
        another. The fastest one available is chosen once per process (every instance on one
        machine computes the same bits); tests may switch it to check every build. A build the
        processor lacks is not taken (returns false). Not while audio runs. */
    static bool isAvailable (Arithmetic arithmetic) noexcept;
    static Arithmetic getArithmetic() noexcept;
    static bool useArithmetic (Arithmetic arithmetic) noexcept;

    /** The model function: returns dM/dt for magnetisation M, field H and field derivative dH,
        and leaves its intermediate values in the scratch members for the solver. */
    double hysteresisFunc (double M, double H, double dH) noexcept;

    /** Newton-Raphson solution of one trapezoidal step towards field H with derivative dH.
        Reads the history without changing it; runs every iteration (no convergence test). */
    double NR (double H, double dH) noexcept;

    //==============================================================================
    /** Saturation magnetisation M_s. */
    double getSaturationLevel() const noexcept { return saturationLevel; }
    /** Anhysteretic shape parameter a. */
    double getShapeParameter() const noexcept { return shapeParameter; }
    /** Reversible share of the magnetisation c. */
    double getReversibleFraction() const noexcept { return reversibleFraction; }
    /** The rate in Hz the model runs at. */
    double getSampleRate() const noexcept { return rate; }
    /** Solver iterations per sample. */
    int getIterationCount() const noexcept { return iterationCount; }
    /** Magnetisation of the last processed sample. */
    double getLastMagnetisation() const noexcept { return lastMagnetisation; }

private:
    HysteresisConstants kernelConstants() const noexcept;
    HysteresisHistory history() const noexcept { return { lastMagnetisation, lastField, lastFieldRate }; }
    void setHistory (const HysteresisHistory& h) noexcept;

    using Solver = double (HysteresisProcessing::*) (double, double);

    int iterationCount = 0;
    Solver solver = &HysteresisProcessing::NR;

    double rate = 48000.0;
    double period = 1.0 / 48000.0;
    double step = (1.0 / 48000.0) / 1.9;
    double derivativeScale = 1.8 / (1.0 / 48000.0);
    double inverseShape = 4.0;

    double saturationLevel = 1.0;
    double shapeParameter = 0.25;
    double couplingParameter = 0.0016;
    double pinningParameter = 0.47875;
    double reversibleFraction = 0.17;
    double magnetisationLimit = 20.0;

    // Products of the constants above, kept in step by configure().
    double irreversibleFraction = 0.83;
    double slopeScale = 4.0;
    double slopeScaleCoupled = 0.0064;
    double reversibleSlope = 0.68;
    double reversibleSlopeCoupled = 0.001088;
    double curvatureTerm = 0.004352;
    double curvatureTermCoupled = 6.9632e-6;

    double lastMagnetisation = 0.0;
    double lastField = 0.0;
    double lastFieldRate = 0.0;

    // Written by every model evaluation and read by the solver right after it.
    double q = 0.0;
    double anhystereticGap = 0.0;
    double direction = 1.0;
    double gapAligned = 0.0;
    double langevinSlope = 0.0;
    double irreversibleGain = 0.0;
    double irreversibleDenominator = 0.0;
    double irreversibleTerm = 0.0;
    double reversibleTerm = 0.0;
    double couplingDenominator = 0.0;
    double cothQ = 0.0;
    bool nearZero = false;
};
