// SPDX-License-Identifier: GPL-3.0-or-later
// A machine must sound the same at every host rate: its responses are resampled to the host rate,
// and a resampler that droops or lifts the top octaves makes a session sound different at 48 kHz
// than at 44.1 kHz. Each machine is measured whole (hysteresis, shelf, convolution and trims) with
// a quiet periodic multi-tone, at its response's own rate (no resampling at all) and at every
// common host rate, and the magnitudes are compared band by band.
#include "helpers/MachineTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
    constexpr double highestCheckedFrequency = 16000.0;

    const double hostRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };

    /** Centre frequencies of the compared bands: sixth octaves from 16 kHz down to 100 Hz. */
    std::vector<double> bandCentres()
    {
        std::vector<double> centres;

        for (auto f = highestCheckedFrequency; f >= 100.0; f *= std::pow (2.0, -1.0 / 6.0))
            centres.insert (centres.begin(), f);

        return centres;
    }

    /** The period of the test signal: a power of two longer than the longest response (0.63 s). */
    int periodFor (double sampleRate)
    {
        return juce::nextPowerOfTwo (static_cast<int> (0.65 * sampleRate));
    }

    /** One period of a multi-tone with every bin up to 20 kHz at the same amplitude and
        quadratic (Schroeder) phases, which keep its peaks low; about -40 dBFS RMS, small enough
        for the hysteresis to stay in its nearly linear range. */
    std::vector<float> makeMultiTone (int period, double sampleRate)
    {
        const auto order = juce::roundToInt (std::log2 (period));
        juce::dsp::FFT fft (order);
        std::vector<std::complex<float>> spectrum (static_cast<size_t> (period)), time (static_cast<size_t> (period));
        const auto lastBin = static_cast<int> (20000.0 * period / sampleRate);

        for (int k = 1; k <= lastBin; ++k)
        {
            const auto phase = -juce::MathConstants<double>::pi * k * (k - 1) / lastBin;
            spectrum[static_cast<size_t> (k)] = std::polar (1.0f, static_cast<float> (phase));
            spectrum[static_cast<size_t> (period - k)] = std::conj (spectrum[static_cast<size_t> (k)]);
        }

        fft.perform (spectrum.data(), time.data(), true);

        std::vector<float> signal (static_cast<size_t> (period));
        double power = 0.0;

        for (size_t i = 0; i < signal.size(); ++i)
        {
            signal[i] = time[i].real();
            power += static_cast<double> (signal[i]) * signal[i];
        }

        const auto gain = static_cast<float> (0.01 / std::sqrt (power / period));

        for (auto& x : signal)
            x *= gain;

        return signal;
    }

    std::vector<std::complex<float>> spectrumOf (const float* samples, int period)
    {
        juce::dsp::FFT fft (juce::roundToInt (std::log2 (period)));
        std::vector<std::complex<float>> in (static_cast<size_t> (period)), out (static_cast<size_t> (period));

        for (int i = 0; i < period; ++i)
            in[static_cast<size_t> (i)] = samples[i];

        fft.perform (in.data(), out.data(), false);
        return out;
    }

    /** The machine's gain in dB per band and channel, measured in the steady state: two periods
        of the multi-tone go through, the second is compared with the input bin by bin. */
    std::array<std::vector<double>, 2> measureBands (const testhelpers::MachineKey& m, double sampleRate)
    {
        TapeTypeProcessor machine (m.type, m.speed);
        constexpr int blockSize = 512;
        EXPECT_TRUE (testhelpers::prepareLoaded (machine, sampleRate, blockSize));

        const auto period = periodFor (sampleRate);
        const auto tone = makeMultiTone (period, sampleRate);
        juce::AudioBuffer<float> buffer (2, 2 * period);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 2 * period; ++i)
                buffer.setSample (ch, i, tone[static_cast<size_t> (i % period)]);

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, buffer.getNumSamples() - start));
            machine.setOversampling (1);
            machine.setSolver (4);
            machine.process (block);
        }

        const auto input = spectrumOf (tone.data(), period);
        std::array<std::vector<double>, 2> bands;

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto output = spectrumOf (buffer.getReadPointer (ch, period), period);

            for (const auto centre : bandCentres())
            {
                const auto first = static_cast<int> (std::ceil (centre * std::pow (2.0, -1.0 / 12.0) * period / sampleRate));
                const auto last = static_cast<int> (std::floor (centre * std::pow (2.0, 1.0 / 12.0) * period / sampleRate));
                double inPower = 0.0, outPower = 0.0;

                for (int k = first; k <= last; ++k)
                {
                    inPower += std::norm (input[static_cast<size_t> (k)]);
                    outPower += std::norm (output[static_cast<size_t> (k)]);
                }

                bands[static_cast<size_t> (ch)].push_back (10.0 * std::log10 (outPower / inPower));
            }
        }

        return bands;
    }
} // namespace

TEST (MachineRates, EveryMachineSoundsTheSameAtEveryHostRate)
{
    const auto centres = bandCentres();

    for (const auto& m : testhelpers::machineKeys)
    {
        const auto reference = measureBands (m, m.responseRate);

        for (const auto rate : hostRates)
        {
            if (rate == m.responseRate)
                continue;

            const auto measured = measureBands (m, rate);
            const auto limit = juce::jmin (highestCheckedFrequency, 0.45 * rate);

            for (size_t ch = 0; ch < 2; ++ch)
            {
                double worst = 0.0, worstAt = 0.0;

                for (size_t band = 0; band < centres.size() && centres[band] <= limit; ++band)
                {
                    const auto difference = std::abs (measured[ch][band] - reference[ch][band]);

                    if (difference > worst)
                    {
                        worst = difference;
                        worstAt = centres[band];
                    }
                }

                EXPECT_LE (worst, 1.0) << "machine " << m.name << " channel " << ch << " at " << rate << " Hz: "
                                       << worst << " dB away from its own rate at " << worstAt << " Hz";
            }
        }
    }
}
