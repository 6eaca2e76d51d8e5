// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The hysteresis model's arithmetic, written once for a lane type V: plain double (one channel)
// or a pair of doubles in one vector register (both channels of a machine in one pass). Every
// operation is element-wise, so each lane of a pair computes exactly what the scalar code
// computes.
//
// This header is compiled once by HysteresisProcessing.cpp for the baseline instruction set and
// again, through HysteresisKernelFused.h, with fused multiply-add for AVX2 and for AVX-512; the
// baseline and the fused arithmetic agree to rounding. Everything here has internal linkage so
// the builds can never be mixed up by the linker.
//
// Before including it, a translation unit defines, in namespace hysteresis_kernel, the function
// template mulAdd (a, b, c) = a * b + c for double and for vectors of 2 and 4 doubles, rounded
// once or twice.

#include "machines/HysteresisProcessing.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

// The per-sample arithmetic is one long stretch of code; it only runs at full speed when the
// compiler keeps all of it in one function.
#define HYSTERESIS_INLINE inline __attribute__ ((always_inline))

namespace hysteresis_kernel
{
    namespace
    {
        using Pair = double __attribute__ ((vector_size (16)));
        using PairBits = std::int64_t __attribute__ ((vector_size (16)));
        using Quad = double __attribute__ ((vector_size (32)));

        template <typename Mask, typename V>
        inline V select (Mask mask, V ifTrue, V ifFalse) noexcept
        {
            return mask ? ifTrue : ifFalse;
        }

        /** |x| by clearing the sign bit (a NaN stays a NaN). */
        template <typename V>
        inline V absolute (V x) noexcept
        {
            if constexpr (sizeof (V) == sizeof (double))
            {
                return __builtin_fabs (x);
            }
            else
            {
                using Bits = decltype (x < 0.0);
                return reinterpret_cast<V> (reinterpret_cast<Bits> (x) & std::numeric_limits<std::int64_t>::max());
            }
        }

        /** x with its sign bit flipped where sign has it set (sign is +0 or -0). */
        template <typename V>
        inline V flipSign (V x, V sign) noexcept
        {
            if constexpr (sizeof (V) == sizeof (double))
            {
                return __builtin_bit_cast(double, __builtin_bit_cast(std::uint64_t, x) ^ __builtin_bit_cast(std::uint64_t, sign));
            }
            else
            {
                using Bits = decltype (x < 0.0);
                return reinterpret_cast<V> (reinterpret_cast<Bits> (x) ^ reinterpret_cast<Bits> (sign));
            }
        }

        inline bool anyTrue (bool mask) noexcept
        {
            return mask;
        }

        inline bool anyTrue (PairBits mask) noexcept
        {
#if defined(__SSE2__)
            // One move of the two sign bits instead of two lane extractions.
            return __builtin_ia32_movmskpd (reinterpret_cast<Pair> (mask)) != 0;
#else
            return (mask[0] | mask[1]) != 0;
#endif
        }

        // Two sets of lanes side by side in one register twice as wide: one channel's double
        // becomes a pair, both channels' pair a quad.
        template <typename V>
        struct Widened;

        template <>
        struct Widened<double>
        {
            using Type = Pair;
            static Pair join (double low, double high) noexcept { return Pair { low, high }; }
        };

        template <>
        struct Widened<Pair>
        {
            using Type = Quad;
            static Quad join (Pair low, Pair high) noexcept { return __builtin_shufflevector (low, high, 0, 1, 2, 3); }
        };

        template <typename V>
        inline V splat (double x) noexcept
        {
            return V {} + x;
        }

        // Every evaluation takes L and its derivatives from Taylor coefficients around the field's
        // share of Q, as far as the magnetisation's share alpha M / a stays under taylorReach
        // (more below).
        constexpr int taylorTerms = 7;
        constexpr double taylorReach = 0.02;

        /** The model's constants, one set per lane. */
        template <typename V>
        struct Constants
        {
            V saturationLevel, inverseShape, couplingOverShape, coupling, pinningIrreversible, irreversibleFraction;
            V slopeScaleCoupled, reversibleSlope, reversibleSlopeCoupled, curvatureTerm, curvatureTermCoupled;
            V step;
            V farMagnetisation; // |M| from which alpha |M| / a reaches taylorReach
        };

        /** The constants of one model per lane: a's alone for one channel, a's and b's side by
        side for a pair. */
        template <typename V>
        inline Constants<V> lanes (const HysteresisConstants& a, const HysteresisConstants& b) noexcept
        {
            auto pick = [] (double x, double y)
            {
                if constexpr (sizeof (V) == sizeof (double))
                {
                    (void) y;
                    return x;
                }
                else
                {
                    return V { x, y };
                }
            };

            return { pick (a.saturationLevel, b.saturationLevel),
                pick (a.inverseShape, b.inverseShape),
                pick (a.couplingOverShape, b.couplingOverShape),
                pick (a.coupling, b.coupling),
                pick (a.pinningIrreversible, b.pinningIrreversible),
                pick (a.irreversibleFraction, b.irreversibleFraction),
                pick (a.slopeScaleCoupled, b.slopeScaleCoupled),
                pick (a.reversibleSlope, b.reversibleSlope),
                pick (a.reversibleSlopeCoupled, b.reversibleSlopeCoupled),
                pick (a.curvatureTerm, b.curvatureTerm),
                pick (a.curvatureTermCoupled, b.curvatureTermCoupled),
                pick (a.step, b.step),
                pick (taylorReach / a.couplingOverShape, taylorReach / b.couplingOverShape) };
        }

        //==============================================================================
        // Lambert's continued fraction for tanh, cut after twelve terms: tanh Q = Q lower (Q^2) /
        // upper (Q^2). Below |Q| = 2 its error is under 1e-20, far under rounding. upper - lower is
        // Q^2 times difference (Q^2), whose coefficients are the exact differences of the two
        // polynomials' coefficients; it gives coth Q - 1/Q without the cancellation of subtracting
        // two large, nearly equal numbers. All three are evaluated in Estrin's scheme, which halves
        // the chain of dependent operations compared with Horner's.
        template <typename V>
        inline V estrin6 (V y, V y2, V y4, double c6, double c5, double c4, double c3, double c2, double c1, double c0) noexcept
        {
            const auto low = mulAdd (mulAdd (y, splat<V> (c3), splat<V> (c2)), y2, mulAdd (y, splat<V> (c1), splat<V> (c0)));
            const auto high = mulAdd (y2, splat<V> (c6), mulAdd (y, splat<V> (c5), splat<V> (c4)));
            return mulAdd (high, y4, low);
        }

        template <typename V>
        inline V lowerPolynomial (V y, V y2, V y4) noexcept
        {
            return estrin6 (y, y2, y4, 1.0, 4095.0, 2552550.0, 523783260.0, 41247931725.0, 1159525191825.0, 7905853580625.0);
        }

        template <typename V>
        inline V upperPolynomial (V y, V y2, V y4) noexcept
        {
            return estrin6 (y, y2, y4, 91.0, 120120.0, 41351310.0, 5237832600.0, 252070693875.0, 3794809718700.0, 7905853580625.0);
        }

        template <typename V>
        inline V differencePolynomial (V y, V y2, V y4) noexcept
        {
            return estrin6 (y, y2, y4, 0.0, 90.0, 116025.0, 38798760.0, 4714049340.0, 210822762150.0, 2635284526875.0);
        }

        template <typename V>
        struct TanhParts
        {
            V sinhPart, coshPart; // tanh = sinhPart / coshPart
        };

        /** tanh x for 0 <= x, as a numerator and denominator: the continued fraction at x / 16 (at
        most 2; past 32 tanh is 1 to double precision), doubled four times with
        tanh 2x = 2t / (1 + t^2), which never loses digits. */
        template <typename V>
        inline TanhParts<V> tanhParts (V x) noexcept
        {
            const auto reduced = select (x < 32.0, x, splat<V> (32.0)) * 0.0625;
            const auto y = reduced * reduced;
            const auto y2 = y * y;
            const auto y4 = y2 * y2;

            // Scaled so that the doublings' squares stay far from overflow.
            constexpr auto scale = 1.0 / 7905853580625.0;
            TanhParts<V> t { reduced * (lowerPolynomial (y, y2, y4) * scale), upperPolynomial (y, y2, y4) * scale };

            for (int doubling = 0; doubling < 4; ++doubling)
            {
                const auto twice = 2.0 * t.sinhPart * t.coshPart;
                t.coshPart = mulAdd (t.sinhPart, t.sinhPart, t.coshPart * t.coshPart);
                t.sinhPart = twice;
            }

            return t;
        }

        //==============================================================================
        // Every evaluation needs the Langevin function L (Q) = coth Q - 1/Q and its first two
        // derivatives at Q = H / a + alpha M / a. The field's share Q0 = H / a is known before the
        // solver starts; the magnetisation's share d = alpha M / a is small (about 0.01 at
        // saturation). So each sample carries the Taylor coefficients of L around Q0, worked out
        // ahead of the solver, and each iteration evaluates three short polynomials in M where it
        // would otherwise wait for a tanh and a division. Seven terms leave an error far under
        // rounding while |d| < taylorReach; a magnetisation beyond that (more than about twice
        // saturation, which only a runaway reaches) takes the closed form instead.

        // L (Q) = sum b_j Q^(2j + 1), with b_j = 2^(2j + 2) B_(2j + 2) / (2j + 2)! from the Bernoulli
        // numbers. Below |Q0| = seriesReach the Taylor coefficients come from this series; the k-th
        // needs seriesLength[k] of its terms for an error under 1e-17 / taylorReach^k.
        constexpr int seriesTerms = 10;
        constexpr double langevinSeries[seriesTerms] = { 1.0 / 3.0,
            -1.0 / 45.0,
            2.0 / 945.0,
            -1.0 / 4725.0,
            2.0 / 93555.0,
            -1382.0 / 638512875.0,
            4.0 / 18243225.0,
            -3617.0 / 162820783125.0,
            87734.0 / 38979295480125.0,
            -349222.0 / 1531329465290625.0 };
        constexpr double seriesReach = 0.3;
        constexpr int seriesLength[taylorTerms] = { 8, 8, 7, 7, 5, 5, 3 };

        constexpr double binomial (int n, int k) noexcept
        {
            double result = 1.0;

            for (int i = 1; i <= k; ++i)
                result = result * static_cast<double> (n - k + i) / static_cast<double> (i);

            return result;
        }

        /** L^(k) (Q0) / k! from the series: Q0^(k mod 2 == 0 ? 1 : 0) times a polynomial in Q0^2,
        whose m-th coefficient is b_j binomial (2j + 1, k) with j = m + k / 2. */
        struct SeriesDerivatives
        {
            double coefficients[taylorTerms][seriesTerms];
        };

        constexpr SeriesDerivatives makeSeriesDerivatives() noexcept
        {
            SeriesDerivatives table {};

            for (int k = 0; k < taylorTerms; ++k)
                for (int m = 0; m + k / 2 < seriesTerms; ++m)
                {
                    const auto j = m + k / 2;
                    table.coefficients[k][m] = langevinSeries[j] * binomial (2 * j + 1, k);
                }

            return table;
        }

        constexpr auto seriesDerivatives = makeSeriesDerivatives();

        /** What a sample's field alone decides: Q0 = H / a, tanh Q0 (for the closed form) and the
        Taylor coefficients of L around Q0. */
        template <typename V>
        struct FieldShare
        {
            V fieldOverShape;
            V anchorNumerator, anchorDenominator; // tanh Q0 as a quotient, divided only if needed

            // The gap M_s L - M, L' and L'' near Q0 as polynomials in M itself (d = alpha M / a,
            // so the k-th Taylor coefficient is scaled by (alpha / a)^k): an iteration starts on
            // them straight from M.
            V gap[taylorTerms], slope[taylorTerms - 1], curvature[taylorTerms - 2];
        };

        /** The factors that turn the k-th Taylor coefficient of L into the k-th coefficient of the
        gap, L' and L'' as polynomials in M: M_s (alpha / a)^k, (k + 1) (alpha / a)^k and
        (k + 2) (k + 1) (alpha / a)^k. They depend on the model alone. */
        template <typename V>
        struct ShareScales
        {
            V gap[taylorTerms], slope[taylorTerms - 1], curvature[taylorTerms - 2];
        };

        template <typename V>
        inline ShareScales<V> shareScales (V couplingOverShape, V saturationLevel) noexcept
        {
            ShareScales<V> scales;
            auto power = splat<V> (1.0);

            for (int n = 0; n < taylorTerms; ++n)
            {
                scales.gap[n] = saturationLevel * power;

                if (n + 1 < taylorTerms)
                    scales.slope[n] = static_cast<double> (n + 1) * power;

                if (n + 2 < taylorTerms)
                    scales.curvature[n] = static_cast<double> ((n + 2) * (n + 1)) * power;

                power = power * couplingOverShape;
            }

            return scales;
        }

        /** The same factors for the wider lanes that work out two samples' shares at once. */
        template <typename V, typename W = typename Widened<V>::Type>
        inline ShareScales<W> widen (const ShareScales<V>& scales) noexcept
        {
            ShareScales<W> wide;

            for (int n = 0; n < taylorTerms; ++n)
            {
                wide.gap[n] = Widened<V>::join (scales.gap[n], scales.gap[n]);

                if (n + 1 < taylorTerms)
                    wide.slope[n] = Widened<V>::join (scales.slope[n], scales.slope[n]);

                if (n + 2 < taylorTerms)
                    wide.curvature[n] = Widened<V>::join (scales.curvature[n], scales.curvature[n]);
            }

            return wide;
        }

        /** A sample's field share. Away from zero, the Taylor coefficients of coth follow from
        coth' = 1 - coth^2 and those of 1/Q are alternating powers of 1/Q0. Near zero, where these
        two nearly cancel (and at Q0 = 0, where both are infinite), the series gives L directly. */
        template <typename V>
        HYSTERESIS_INLINE void fieldShare (FieldShare<V>& f, V fieldOverShape, const ShareScales<V>& scales) noexcept
        {
            f.fieldOverShape = fieldOverShape;

            const auto magnitude = absolute (fieldOverShape);
            const auto negative = fieldOverShape < 0.0;
            const auto t = tanhParts (magnitude);
            f.anchorNumerator = select (negative, -t.sinhPart, t.sinhPart);
            f.anchorDenominator = t.coshPart;

            const auto reciprocal = 1.0 / (t.sinhPart * magnitude);
            const auto cothMagnitude = t.coshPart * magnitude * reciprocal;
            const auto inverseMagnitude = t.sinhPart * reciprocal;
            const auto inverse = select (negative, -inverseMagnitude, inverseMagnitude);

            V coth[taylorTerms];
            coth[0] = select (negative, -cothMagnitude, cothMagnitude);
            coth[1] = mulAdd (-coth[0], coth[0], splat<V> (1.0));

#pragma GCC unroll 16
            for (int n = 1; n + 1 < taylorTerms; ++n)
            {
                // c_(n+1) = -(1 / (n + 1)) sum_(j = 0..n) c_j c_(n-j). The newest coefficient
                // enters last, so each step adds one multiply-add to the chain.
                const auto scale = -1.0 / static_cast<double> (n + 1);
                auto sum = (n % 2 == 0) ? coth[n / 2] * coth[n / 2] : splat<V> (0.0);

#pragma GCC unroll 16
                for (int j = 1; j < n - j; ++j)
                    sum = mulAdd (2.0 * coth[j], coth[n - j], sum);

                coth[n + 1] = mulAdd ((2.0 * scale) * coth[0], coth[n], sum * scale);
            }

            const auto x = fieldOverShape * fieldOverShape;
            const auto nearZero = magnitude < seriesReach;
            auto power = inverse;
            V taylor[taylorTerms];

#pragma GCC unroll 16
            for (int k = 0; k < taylorTerms; ++k)
            {
                const auto& c = seriesDerivatives.coefficients[k];
                auto series = splat<V> (c[seriesLength[k] - 1]);

#pragma GCC unroll 16
                for (int m = seriesLength[k] - 2; m >= 0; --m)
                    series = mulAdd (series, x, splat<V> (c[m]));

                if (k % 2 == 0)
                    series = series * fieldOverShape;

                taylor[k] = select (nearZero, series, coth[k] - power);
                power = power * -inverse;
            }

#pragma GCC unroll 16
            for (int n = 0; n < taylorTerms; ++n)
            {
                f.gap[n] = n == 1 ? mulAdd (scales.gap[n], taylor[n], splat<V> (-1.0)) : scales.gap[n] * taylor[n];

                if (n + 1 < taylorTerms)
                    f.slope[n] = scales.slope[n] * taylor[n + 1];

                if (n + 2 < taylorTerms)
                    f.curvature[n] = scales.curvature[n] * taylor[n + 2];
            }
        }

        /** One sample's lanes of a field share that was worked out for two samples side by side in
        lanes twice as wide: the solver reads them in place. */
        template <typename V>
        struct FieldView
        {
            using Wide = FieldShare<typename Widened<V>::Type>;
            static constexpr size_t wideLanes = sizeof (typename Widened<V>::Type);

            FieldView (const Wide& share, size_t sample) noexcept
                : base (reinterpret_cast<const char*> (&share) + sample * sizeof (V))
            {
            }

            V fieldOverShape() const noexcept { return at (offsetof (Wide, fieldOverShape)); }
            V anchorNumerator() const noexcept { return at (offsetof (Wide, anchorNumerator)); }
            V anchorDenominator() const noexcept { return at (offsetof (Wide, anchorDenominator)); }
            V gap (int n) const noexcept { return at (offsetof (Wide, gap) + static_cast<size_t> (n) * wideLanes); }
            V slope (int n) const noexcept { return at (offsetof (Wide, slope) + static_cast<size_t> (n) * wideLanes); }
            V curvature (int n) const noexcept { return at (offsetof (Wide, curvature) + static_cast<size_t> (n) * wideLanes); }

        private:
            V at (size_t offset) const noexcept
            {
                V lanes;
                __builtin_memcpy (&lanes, base + offset, sizeof (V));
                return lanes;
            }

            const char* base;
        };

        /** Everything about one sample that the solver's iterations share: the field's share, the
        direction the field moves, and the field derivative's products with the constants, with
        the trapezoidal step -h folded in. */
        template <typename V>
        struct SampleTerms
        {
            FieldView<V> field;
            V fieldRate, signedPinning;
            V directionSign; // the sign bit alone while the field falls, else +0
            V reversibleStep; // -h c (M_s / a) dH
            V irreversibleStep; // -h (1 - c) dH
            V curvatureStep; // -h c (M_s / a) (alpha / a) dH
            V pinnedSlope, pinnedOffset; // -h (1 - c) dH (+-(1 - c) k) times (M_s / a) alpha, and times -1
        };

        template <typename V>
        HYSTERESIS_INLINE SampleTerms<V> sampleTerms (const Constants<V>& k, FieldView<V> field, V dH) noexcept
        {
            // A field derivative of exactly 0 counts as rising.
            const auto rising = dH >= 0.0;
            const auto signedPinning = select (rising, k.pinningIrreversible, -k.pinningIrreversible);
            const auto irreversibleStep = -k.step * (k.irreversibleFraction * dH);
            const auto pinned = irreversibleStep * signedPinning;
            return { field,
                dH,
                signedPinning,
                select (rising, splat<V> (0.0), -splat<V> (0.0)),
                -k.step * (k.reversibleSlope * dH),
                irreversibleStep,
                -k.step * (k.curvatureTerm * dH),
                pinned * k.slopeScaleCoupled,
                -pinned };
        }

        /** L, L' and L'' at one Q. */
        template <typename V>
        struct Langevin
        {
            V value, slope, curvature;
        };

        /** The gap, L' and L'' from the sample's Taylor coefficients, at magnetisation M. */
        template <typename V>
        HYSTERESIS_INLINE Langevin<V> gapNear (const FieldView<V>& f, V M) noexcept
        {
            const auto M2 = M * M;
            const auto M4 = M2 * M2;
            V v[taylorTerms], g[taylorTerms - 1], c[taylorTerms - 2];

            for (int n = 0; n < taylorTerms; ++n)
            {
                v[n] = f.gap (n);

                if (n + 1 < taylorTerms)
                    g[n] = f.slope (n);

                if (n + 2 < taylorTerms)
                    c[n] = f.curvature (n);
            }

            return { mulAdd (mulAdd (v[6], M2, mulAdd (v[5], M, v[4])), M4, mulAdd (mulAdd (v[3], M, v[2]), M2, mulAdd (v[1], M, v[0]))),
                mulAdd (mulAdd (g[5], M, g[4]), M4, mulAdd (mulAdd (g[3], M, g[2]), M2, mulAdd (g[1], M, g[0]))),
                mulAdd (c[4], M4, mulAdd (mulAdd (c[3], M, c[2]), M2, mulAdd (c[1], M, c[0]))) };
        }

        /** The closed form at Q = Q0 + d, for a d beyond the Taylor coefficients' reach. coth Q and
        1/Q are N / (Q D) and D / (Q D). Below |Q| = 2, N and D are the continued fraction's
        polynomials at Q. Above it, with T0 = tanh Q0 and t = tanh d from the continued fraction,
        tanh Q = (T0 + t) / (1 + T0 t); past |d| = 2, tanh comes from Q itself. */
        template <typename V>
        __attribute__ ((noinline)) Langevin<V> langevinFar (const FieldView<V>& f, V q, V d) noexcept
        {
            const auto magnitude = absolute (q);
            const auto y = q * q;
            const auto y2 = y * y;
            const auto y4 = y2 * y2;
            const auto lower = lowerPolynomial (y, y2, y4);
            const auto upper = upperPolynomial (y, y2, y4);
            const auto difference = y * differencePolynomial (y, y2, y4);

            const auto dy = d * d;
            const auto dy2 = dy * dy;
            const auto dy4 = dy2 * dy2;
            const auto dLower = d * lowerPolynomial (dy, dy2, dy4);
            const auto dUpper = upperPolynomial (dy, dy2, dy4);
            const auto anchor = f.anchorNumerator() / f.anchorDenominator();
            auto sinhPart = mulAdd (anchor, dUpper, dLower);
            auto coshPart = mulAdd (anchor, dLower, dUpper);

            const auto outside = absolute (d) >= 2.0;

            if (anyTrue (outside))
            {
                const auto slow = tanhParts (magnitude);
                sinhPart = select (outside, select (q < 0.0, -slow.sinhPart, slow.sinhPart), sinhPart);
                coshPart = select (outside, slow.coshPart, coshPart);
            }

            const auto small = magnitude < 2.0;
            const auto largeNumerator = q * coshPart;
            const auto numerator = select (small, upper, largeNumerator);
            const auto denominator = select (small, lower, sinhPart);
            const auto numeratorMinusDenominator = select (small, difference, largeNumerator - sinhPart);

            const auto reciprocal = 1.0 / (q * denominator);
            const auto cothQ = numerator * reciprocal;
            const auto inverseQ = denominator * reciprocal;
            const auto inverseCube = inverseQ * inverseQ * inverseQ;

            // L = coth Q - 1/Q, L' = 1/Q^2 - coth^2 Q + 1, L'' = 2 coth Q (coth^2 Q - 1) - 2/Q^3.
            return { numeratorMinusDenominator * reciprocal,
                mulAdd (-(numeratorMinusDenominator * (numerator + denominator)), reciprocal * reciprocal, splat<V> (1.0)),
                2.0 * mulAdd (cothQ, mulAdd (cothQ, cothQ, splat<V> (-1.0)), -inverseCube) };
        }

        /** One evaluation of the model function f = dM/dt at magnetisation M, over the common
        denominator D = irreversibleDenominator couplingDenominator, and the divisor of the
        Newton step taken from there: D^2 (1 - h f'), the derivative's own denominator. */
        template <typename V>
        struct Evaluation
        {
            V denominator;
            V stepRate; // -h f D
            V divisor;

            // stepRate is reversible + irreversible, the latter only while aligned: the Newton
            // step combines them late, so that the direction test stays off its longest chain.
            V reversible, irreversible;
            decltype (V {} < 0.0) aligned;
        };

        template <bool nearZeroPossible, typename V>
        HYSTERESIS_INLINE Evaluation<V> evaluate (const Constants<V>& k, const SampleTerms<V>& s, V M) noexcept
        {
            const auto q = mulAdd (k.couplingOverShape, M, s.field.fieldOverShape());
            auto l = gapNear (s.field, M); // l.value is the gap M_s L - M

            const auto far = absolute (M) >= k.farMagnetisation;

            // Near Q = 0 the series Q/3, 1/3 and -2Q/15.
            auto nearZeroSeries = [&]
            {
                const auto nearZero = absolute (q) < 0.001;
                l = { select (nearZero, mulAdd (k.saturationLevel, q * (1.0 / 3.0), -M), l.value),
                    select (nearZero, splat<V> (1.0 / 3.0), l.slope),
                    select (nearZero, q * -0.13333333333333333, l.curvature) };
            };

            if (__builtin_expect (anyTrue (far), false))
            {
                const auto exact = langevinFar (s.field, q, k.couplingOverShape * M);
                l = { select (far, mulAdd (k.saturationLevel, exact.value, -M), l.value), select (far, exact.slope, l.slope), select (far, exact.curvature, l.curvature) };
                nearZeroSeries();
            }
            else if constexpr (nearZeroPossible)
            {
                nearZeroSeries();
            }

            const auto gap = l.value, slope = l.slope, curvature = l.curvature;

            // The irreversible part only moves while the gap points the way the field moves: the
            // gap with the field's sign taken off is positive (a zero gap never is).
            const auto aligned = flipSign (gap, s.directionSign) > 0.0;
            const auto zero = splat<V> (0.0);
            const auto irreversibleDenominator = mulAdd (-k.coupling, gap, s.signedPinning);
            const auto couplingDenominator = mulAdd (-k.reversibleSlopeCoupled, slope, splat<V> (1.0));

            // f = (f1 + f2) dH / f3 with f1 = (1 - c) delta_M gap / irreversibleDenominator, f2 =
            // c (M_s / a) L' and f3 = couplingDenominator; over D it is reversible
            // irreversibleDenominator + irreversible.
            const auto reversible = s.reversibleStep * slope;
            const auto irreversible = s.irreversibleStep * gap;

            Evaluation<V> e;
            e.denominator = irreversibleDenominator * couplingDenominator;
            e.reversible = reversible * irreversibleDenominator;
            e.irreversible = irreversible;
            e.aligned = aligned;
            e.stepRate = e.reversible + select (aligned, irreversible, zero);

            // f' D^2 = couplingDenominator (c (M_s / a) (alpha / a) L'' dH irreversibleDenominator^2
            // + irreversibleSlope) + c (M_s / a) alpha (alpha / a) L'' irreversibleDenominator f D.
            // With gap' = (M_s / a) alpha L' - 1 and irreversibleDenominator + alpha gap =
            // +-(1 - c) k, irreversibleSlope = (1 - c) delta_M gap' (+-(1 - c) k) dH. Gathered by
            // powers of irreversibleDenominator, which comes late, the divisor waits for one
            // operation after its square.
            const auto curvatureStep = s.curvatureStep * curvature;
            const auto coupledCurvature = k.curvatureTermCoupled * curvature;
            const auto squared = mulAdd (couplingDenominator, couplingDenominator + curvatureStep, coupledCurvature * reversible);
            const auto linear = mulAdd (irreversibleDenominator * coupledCurvature, irreversible, couplingDenominator * mulAdd (s.pinnedSlope, slope, s.pinnedOffset));
            e.divisor = mulAdd (irreversibleDenominator * irreversibleDenominator, squared, select (aligned, linear, zero));
            return e;
        }

        /** Newton-Raphson on the trapezoidal step M = M_last + h (f (M) + f (M_last)), every
        iteration run (no convergence test), so every sample costs the same. */
        template <bool nearZeroPossible, typename V>
        HYSTERESIS_INLINE V solveWith (const Constants<V>& k, V lastM, const SampleTerms<V>& lastTerms, const SampleTerms<V>& terms, int iterations) noexcept
        {
            // The previous sample's rate and the first iteration both evaluate the model at the
            // previous magnetisation, side by side.
            const auto last = evaluate<nearZeroPossible> (k, lastTerms, lastM);
            const auto first = evaluate<nearZeroPossible> (k, terms, lastM);
            const auto offset = lastM - last.stepRate / last.denominator;

            // The first iteration starts at M_last, where the residual is -h (f + f_last): written
            // over one division, it need not wait for f_last's own.
            const auto firstNumerator = first.denominator * mulAdd (last.stepRate, first.denominator, first.stepRate * last.denominator);
            auto M = lastM - firstNumerator / (last.denominator * first.divisor);

            for (int i = 1; i < iterations; ++i)
            {
                const auto e = evaluate<nearZeroPossible> (k, terms, M);

                // The residual M - M_last - h (f + f_last) times D^2.
                const auto irreversible = select (e.aligned, e.denominator * e.irreversible, splat<V> (0.0));
                const auto numerator = mulAdd (e.denominator, mulAdd (e.denominator, M - offset, e.reversible), irreversible);
                M -= numerator / e.divisor;
            }

            return M;
        }

        /** Newton-Raphson on the trapezoidal step M = M_last + h (f (M) + f (M_last)), every
        iteration run (no convergence test). Within the Taylor coefficients' reach Q stays
        within taylorReach of the field's share, so the near-zero series can only be needed when
        a field share is that close to zero. */
        template <typename V>
        HYSTERESIS_INLINE V solve (const Constants<V>& k, V lastM, const SampleTerms<V>& lastTerms, const SampleTerms<V>& terms, int iterations) noexcept
        {
            if (iterations <= 0)
                return lastM;

            constexpr auto nearZeroBound = taylorReach + 0.0011;
            const auto nearZeroPossible = (absolute (lastTerms.field.fieldOverShape()) < nearZeroBound) | (absolute (terms.field.fieldOverShape()) < nearZeroBound);

            if (anyTrue (nearZeroPossible))
                return solveWith<true> (k, lastM, lastTerms, terms, iterations);

            return solveWith<false> (k, lastM, lastTerms, terms, iterations);
        }

        template <typename V>
        inline V fieldRate (V derivativeScale, V H, V lastH, V lastRate) noexcept
        {
            return derivativeScale * (H - lastH) - 0.8 * lastRate;
        }

        /** A runaway of either sign, or a NaN, becomes a short dropout instead of a stuck or
        dangerously loud output. */
        template <typename V>
        inline V guard (V M, V limit) noexcept
        {
            return select ((M >= -limit) & (M <= limit), M, splat<V> (0.0));
        }

        /** The terms of one sample on its own (its share worked out twice over, side by side). */
        template <typename V, typename W = typename Widened<V>::Type>
        HYSTERESIS_INLINE SampleTerms<V> termsFor (const Constants<V>& k, const ShareScales<W>& scales, FieldShare<W>& share, V H, V dH) noexcept
        {
            const auto field = H * k.inverseShape;
            fieldShare (share, Widened<V>::join (field, field), scales);
            return sampleTerms (k, FieldView<V> (share, 0), dH);
        }

        double solveOne (const HysteresisConstants& constants, const HysteresisHistory& h, double H, double dH, int iterations) noexcept
        {
            const auto k = lanes<double> (constants, constants);
            const auto scales = widen (shareScales (k.couplingOverShape, k.saturationLevel));
            FieldShare<Pair> last, now;
            return solve (k, h.magnetisation, termsFor (k, scales, last, h.field, h.fieldRate), termsFor (k, scales, now, H, dH), iterations);
        }

        /** The per-sample loop for one lane type. The field shares depend on the input alone:
        those of the next stretch of samples are worked out, two samples at a time in lanes twice
        as wide, while the solver runs through the current one, filling the time its iterations
        spend waiting on each other. */
        template <typename V, typename Load, typename Store>
        inline void run (const Constants<V>& k, V derivativeScale, V limit, V& lastM, V& lastH, V& lastRate, size_t numSamples, int iterations, Load&& load, Store&& store) noexcept
        {
            using W = typename Widened<V>::Type;

            // Two stretches of shares (the current one and the next), about 11 kB of stack for a
            // pair of channels: the audio thread's stack may be small.
            constexpr size_t stretch = 16;
            FieldShare<W> shares[2][stretch / 2], historyShare;
            const auto scales = widen (shareScales (k.couplingOverShape, k.saturationLevel));
            auto previous = termsFor (k, scales, historyShare, lastH, lastRate);

            // A stretch of odd length repeats its last sample in the last group's second half.
            auto prepareShares = [&] (FieldShare<W>* into, size_t start, size_t length, size_t j)
            {
                const auto second = j + 1 < length ? j + 1 : j;
                fieldShare (into[j / 2], Widened<V>::join (load (start + j) * k.inverseShape, load (start + second) * k.inverseShape), scales);
            };

            auto lengthFrom = [numSamples] (size_t start)
            { return numSamples - start < stretch ? numSamples - start : stretch; };

            for (size_t j = 0; j < lengthFrom (0); j += 2)
                prepareShares (shares[0], 0, lengthFrom (0), j);

            for (size_t start = 0, current = 0; start < numSamples; start += stretch, current ^= 1)
            {
                const auto length = lengthFrom (start);
                const auto nextStart = start + stretch;
                const auto nextLength = nextStart < numSamples ? lengthFrom (nextStart) : 0;
                auto* next = shares[current ^ 1];

                for (size_t j = 0; j < length; ++j)
                {
                    if (j % 2 == 0 && j < nextLength)
                        prepareShares (next, nextStart, nextLength, j);

                    const auto H = load (start + j);
                    const auto dH = fieldRate (derivativeScale, H, lastH, lastRate);
                    const auto terms = sampleTerms (k, FieldView<V> (shares[current][j / 2], j % 2), dH);
                    lastM = solve (k, lastM, previous, terms, iterations);

                    // Tested off the chain from one sample to the next: the next sample starts
                    // at once and is only held up when the guard strikes.
                    if (__builtin_expect (anyTrue (! (absolute (lastM) <= limit)), false))
                        lastM = guard (lastM, limit);

                    lastH = H;
                    lastRate = dH;
                    previous = terms;
                    store (start + j, lastM);
                }
            }
        }

        void runOne (const HysteresisConstants& constants, HysteresisHistory& history, float* samples, size_t numSamples, int iterations) noexcept
        {
            auto lastM = history.magnetisation, lastH = history.field, lastRate = history.fieldRate;
            run (
                lanes<double> (constants, constants), constants.derivativeScale, constants.limit, lastM, lastH, lastRate, numSamples, iterations, [samples] (size_t i)
                { return static_cast<double> (samples[i]); },
                [samples] (size_t i, double M)
                { samples[i] = static_cast<float> (M); });
            history = { lastM, lastH, lastRate };
        }

        void runPair (const HysteresisConstants& first,
            const HysteresisConstants& second,
            HysteresisHistory& firstHistory,
            HysteresisHistory& secondHistory,
            float* firstSamples,
            float* secondSamples,
            size_t numSamples,
            int iterations) noexcept
        {
            Pair lastM { firstHistory.magnetisation, secondHistory.magnetisation };
            Pair lastH { firstHistory.field, secondHistory.field };
            Pair lastRate { firstHistory.fieldRate, secondHistory.fieldRate };

            run (
                lanes<Pair> (first, second), Pair { first.derivativeScale, second.derivativeScale }, Pair { first.limit, second.limit }, lastM, lastH, lastRate, numSamples, iterations, [=] (size_t i)
                { return Pair { static_cast<double> (firstSamples[i]), static_cast<double> (secondSamples[i]) }; },
                [=] (size_t i, Pair M)
                {
                firstSamples[i] = static_cast<float> (M[0]);
                secondSamples[i] = static_cast<float> (M[1]); });

            firstHistory = { lastM[0], lastH[0], lastRate[0] };
            secondHistory = { lastM[1], lastH[1], lastRate[1] };
        }

        const HysteresisKernel kernel { &solveOne, &runOne, &runPair };
    } // namespace
} // namespace hysteresis_kernel

#undef HYSTERESIS_INLINE
