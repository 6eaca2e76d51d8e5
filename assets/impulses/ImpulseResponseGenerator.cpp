// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel3-impulse-generator: synthesises the six machine impulse responses as 24-bit WAV files.
//
//   vantrel3-impulse-generator <output folder>
//
// Each response is an impulse run through a cascade of second-order sections (a minimum-phase
// EQ curve: low-end loss, head bump and the dip above it, gentle presence, high-frequency
// roll-off) plus a few all-pass sections. The all-pass sections keep the magnitude curve but
// spread the response over about a millisecond, which lets it carry the gain its machine's
// output trim expects without a sample reaching full scale. The second channel of a stereo
// response is the same design with small seeded deviations, as two playback heads never match
// exactly; they stay small enough that the channels remain mono-compatible. The output is
// identical on every run.
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <complex>
#include <iostream>
#include <vector>

namespace
{
    enum class Kind
    {
        highPass,
        lowPass,
        peak,
        highShelf,
        notch,
        allPass
    };

    struct Section
    {
        Kind kind;
        double frequency;
        double q;
        double gainDb = 0.0;
    };

    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0;

        double process (double x) noexcept
        {
            const auto y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    /** Audio EQ Cookbook designs. */
    Biquad design (const Section& s, double rate)
    {
        const auto w = juce::MathConstants<double>::twoPi * s.frequency / rate;
        const auto cw = std::cos (w);
        const auto alpha = std::sin (w) / (2.0 * s.q);
        const auto a = std::pow (10.0, s.gainDb / 40.0);
        double b[3] {}, d[3] {};

        switch (s.kind)
        {
            case Kind::highPass:
                b[0] = (1.0 + cw) / 2.0, b[1] = -(1.0 + cw), b[2] = (1.0 + cw) / 2.0;
                d[0] = 1.0 + alpha, d[1] = -2.0 * cw, d[2] = 1.0 - alpha;
                break;
            case Kind::lowPass:
                b[0] = (1.0 - cw) / 2.0, b[1] = 1.0 - cw, b[2] = (1.0 - cw) / 2.0;
                d[0] = 1.0 + alpha, d[1] = -2.0 * cw, d[2] = 1.0 - alpha;
                break;
            case Kind::peak:
                b[0] = 1.0 + alpha * a, b[1] = -2.0 * cw, b[2] = 1.0 - alpha * a;
                d[0] = 1.0 + alpha / a, d[1] = -2.0 * cw, d[2] = 1.0 - alpha / a;
                break;
            case Kind::highShelf:
            {
                const auto root = 2.0 * std::sqrt (a) * alpha;
                b[0] = a * ((a + 1.0) + (a - 1.0) * cw + root);
                b[1] = -2.0 * a * ((a - 1.0) + (a + 1.0) * cw);
                b[2] = a * ((a + 1.0) + (a - 1.0) * cw - root);
                d[0] = (a + 1.0) - (a - 1.0) * cw + root;
                d[1] = 2.0 * ((a - 1.0) - (a + 1.0) * cw);
                d[2] = (a + 1.0) - (a - 1.0) * cw - root;
                break;
            }
            case Kind::notch:
                b[0] = 1.0, b[1] = -2.0 * cw, b[2] = 1.0;
                d[0] = 1.0 + alpha, d[1] = -2.0 * cw, d[2] = 1.0 - alpha;
                break;
            case Kind::allPass:
            default:
                b[0] = 1.0 - alpha, b[1] = -2.0 * cw, b[2] = 1.0 + alpha;
                d[0] = 1.0 + alpha, d[1] = -2.0 * cw, d[2] = 1.0 - alpha;
                break;
        }

        Biquad q;
        q.b0 = b[0] / d[0];
        q.b1 = b[1] / d[0];
        q.b2 = b[2] / d[0];
        q.a1 = d[1] / d[0];
        q.a2 = d[2] / d[0];
        return q;
    }

    struct ResponseDesign
    {
        const char* name;
        double rate;
        int channels;
        int frames;
        int leadIn; // zero frames before the impulse
        double fadeStart; // fraction of the frames where the fade-out begins
        double fadeEnd; // fraction where it reaches zero (silence after that)
        double gainAt1kHzDb; // gain of the response at 1 kHz, at its own rate
        std::vector<Section> sections;
        juce::int64 seed;
        juce::StringPairArray metadata;
    };

    /** The all-pass spread shared by most responses: about 0.3 ms around 2 to 9 kHz. */
    std::vector<Section> mildSpread()
    {
        return { { Kind::allPass, 2000.0, 0.7 }, { Kind::allPass, 5000.0, 0.7 }, { Kind::allPass, 9000.0, 0.7 } };
    }

    std::vector<Section> join (std::vector<Section> a, const std::vector<Section>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    juce::StringPairArray broadcastMetadata (const juce::String& description)
    {
        juce::StringPairArray m;
        m.set (juce::WavAudioFormat::bwavDescription, description);
        m.set (juce::WavAudioFormat::bwavOriginator, "vantrel3-impulse-generator");
        m.set (juce::WavAudioFormat::bwavOriginationDate, "2024-01-01");
        m.set (juce::WavAudioFormat::bwavOriginationTime, "00:00:00");
        return m;
    }

    juce::StringPairArray infoMetadata (const juce::String& title)
    {
        juce::StringPairArray m;
        m.set (juce::WavAudioFormat::riffInfoTitle, title);
        m.set (juce::WavAudioFormat::riffInfoSoftware, "vantrel3-impulse-generator");
        return m;
    }

    std::vector<ResponseDesign> makeDesigns()
    {
        std::vector<ResponseDesign> designs;

        // Family 0, studio reel-to-reel. Slow speed: big head bump at 62 Hz, soft top end.
        designs.push_back ({ "impulseTypeA", 44100.0, 1, 5032, 0, 0.6, 0.95, 4.4, { { Kind::highPass, 22.0, 0.7 }, { Kind::peak, 62.0, 1.1, 3.5 }, { Kind::peak, 140.0, 1.4, -1.5 }, { Kind::peak, 3200.0, 0.9, 0.8 }, { Kind::highShelf, 6000.0, 0.7, -2.5 }, { Kind::lowPass, 11000.0, 0.6 } }, 101, broadcastMetadata ("Machine A: reel-to-reel, slow speed") });

        // Family 0 at the fast speed: the bump moves up and flattens, the top end opens.
        designs.push_back ({ "impulseTypeB", 96000.0, 2, 10194, 0, 0.6, 0.95, 10.4, join ({ { Kind::highPass, 18.0, 0.7 }, { Kind::peak, 95.0, 1.3, 2.2 }, { Kind::peak, 210.0, 1.6, -1.0 }, { Kind::peak, 10000.0, 1.0, 0.6 }, { Kind::lowPass, 19000.0, 0.65 } }, mildSpread()), 202, infoMetadata ("Machine B: reel-to-reel, fast speed") });

        // Family 1, valve recorder. Slow speed: a resonant low bump that rings for a while,
        // warm mids, dark top.
        auto typeC = broadcastMetadata ("Machine C: valve recorder, slow speed");
        typeC.set ("NumCuePoints", "1");
        typeC.set ("Cue0Identifier", "1");
        typeC.set ("Cue0Offset", "0");
        designs.push_back ({ "impulseTypeC", 96000.0, 2, 60328, 0, 0.5, 0.95, 10.7, { { Kind::highPass, 30.0, 0.9 }, { Kind::peak, 48.0, 3.5, 5.0 }, { Kind::peak, 105.0, 1.5, -2.0 }, { Kind::peak, 800.0, 0.7, 1.0 }, { Kind::highShelf, 3000.0, 0.7, -3.0 }, { Kind::lowPass, 7000.0, 0.7 }, { Kind::lowPass, 9000.0, 0.55 } }, 303, typeC });

        // Family 1 at the fast speed: tighter bump, a little upper-mid presence. The capture
        // starts and ends with silence, which the machine trims away.
        designs.push_back ({ "impulseTypeD", 44100.0, 2, 4429, 48, 0.55, 0.9, 3.9, join ({ { Kind::highPass, 25.0, 0.7 }, { Kind::peak, 80.0, 1.8, 3.0 }, { Kind::peak, 170.0, 1.4, -1.2 }, { Kind::peak, 2500.0, 1.2, 1.0 }, { Kind::lowPass, 14000.0, 0.7 } }, mildSpread()), 404, {} });

        // Family 2, vintage sampler. Low rate: output transformer bump, pushed mids, a steep
        // anti-alias filter with its notch just above the pass band.
        designs.push_back ({ "impulseTypeE", 44100.0, 1, 6337, 0, 0.6, 0.95, 8.1, join ({ { Kind::highPass, 35.0, 0.7 }, { Kind::peak, 120.0, 0.8, 1.5 }, { Kind::peak, 1800.0, 0.9, 1.5 }, { Kind::lowPass, 8500.0, 1.3 }, { Kind::lowPass, 9500.0, 0.54 }, { Kind::notch, 12000.0, 3.0 } }, mildSpread()), 505, infoMetadata ("Machine E: sampler, low rate") });

        // Family 2 at the high rate: the same electronics with the filter near 15 kHz. Its
        // elliptic-style filter spreads the highs over about a millisecond.
        auto typeF = broadcastMetadata ("Machine F: sampler, high rate");
        typeF.addArray (infoMetadata ("Machine F: sampler, high rate"));
        designs.push_back ({ "impulseTypeF", 44100.0, 2, 3387, 0, 0.6, 0.95, 7.5, { { Kind::highPass, 28.0, 0.7 }, { Kind::peak, 110.0, 1.0, 1.0 }, { Kind::peak, 2500.0, 1.0, 1.0 }, { Kind::lowPass, 15000.0, 1.1 }, { Kind::lowPass, 16500.0, 0.54 }, { Kind::notch, 19000.0, 3.0 }, { Kind::allPass, 900.0, 2.0 }, { Kind::allPass, 1500.0, 2.0 }, { Kind::allPass, 2300.0, 2.0 }, { Kind::allPass, 3300.0, 2.5 }, { Kind::allPass, 4600.0, 3.0 }, { Kind::allPass, 6200.0, 4.0 }, { Kind::allPass, 8000.0, 5.0 }, { Kind::allPass, 10000.0, 7.0 }, { Kind::allPass, 12000.0, 9.0 }, { Kind::allPass, 13500.0, 11.0 }, { Kind::allPass, 14500.0, 13.0 }, { Kind::allPass, 15200.0, 15.0 } }, 606, typeF });

        return designs;
    }

    /** The second head: every section that shapes the tone a little off (frequency within 1 %,
        gain within 0.2 dB). The all-pass spread belongs to the electronics both heads share, so it
        stays the same: a detuned high-Q all-pass turns the phase between the channels round and
        makes a mono fold-down lose whole bands. */
    std::vector<Section> detune (std::vector<Section> sections, juce::Random& random)
    {
        for (auto& s : sections)
        {
            const auto frequencyOffset = 0.01 * (random.nextDouble() * 2.0 - 1.0);
            const auto gainOffset = 0.2 * (random.nextDouble() * 2.0 - 1.0);

            if (s.kind == Kind::allPass)
                continue;

            s.frequency *= 1.0 + frequencyOffset;

            if (s.kind == Kind::peak || s.kind == Kind::highShelf)
                s.gainDb += gainOffset;
        }

        return sections;
    }

    std::vector<double> renderChannel (const ResponseDesign& d, const std::vector<Section>& sections)
    {
        std::vector<Biquad> chain;

        for (const auto& s : sections)
            chain.push_back (design (s, d.rate));

        std::vector<double> out (static_cast<size_t> (d.frames), 0.0);
        const auto fadeFrom = static_cast<int> (d.fadeStart * d.frames);
        const auto fadeTo = static_cast<int> (d.fadeEnd * d.frames);

        for (int i = d.leadIn; i < d.frames; ++i)
        {
            auto x = i == d.leadIn ? 1.0 : 0.0;

            for (auto& q : chain)
                x = q.process (x);

            // A raised-cosine fade ends the decayed tail without a step.
            if (i >= fadeTo)
                x = 0.0;
            else if (i >= fadeFrom)
                x *= 0.5 * (1.0 + std::cos (juce::MathConstants<double>::pi * (i - fadeFrom) / (fadeTo - fadeFrom)));

            out[static_cast<size_t> (i)] = x;
        }

        return out;
    }

    double magnitudeAt (const std::vector<double>& h, double frequency, double rate)
    {
        std::complex<double> sum;
        const auto w = juce::MathConstants<double>::twoPi * frequency / rate;

        for (size_t n = 0; n < h.size(); ++n)
            sum += h[n] * std::polar (1.0, -w * static_cast<double> (n));

        return std::abs (sum);
    }

    bool writeResponse (const ResponseDesign& d, const juce::File& folder)
    {
        juce::Random random (d.seed);
        juce::AudioBuffer<float> audio (d.channels, d.frames);

        std::vector<std::vector<double>> channels;

        for (int ch = 0; ch < d.channels; ++ch)
            channels.push_back (renderChannel (d, ch == 0 ? d.sections : detune (d.sections, random)));

        // Every channel takes the first channel's scale, so the seeded deviations stay audible as
        // a small level and tone difference between the heads.
        const auto scale = juce::Decibels::decibelsToGain (d.gainAt1kHzDb) / magnitudeAt (channels[0], 1000.0, d.rate);

        for (int ch = 0; ch < d.channels; ++ch)
        {
            double peak = 0.0;

            for (int i = 0; i < d.frames; ++i)
            {
                const auto v = channels[static_cast<size_t> (ch)][static_cast<size_t> (i)] * scale;
                peak = std::max (peak, std::abs (v));
                audio.setSample (ch, i, static_cast<float> (v));
            }

            if (peak > 0.95)
            {
                std::cerr << d.name << ": channel " << ch << " peaks at " << peak << ", above the 0.95 limit\n";
                return false;
            }
        }

        const auto file = folder.getChildFile (juce::String (d.name) + ".wav");
        file.deleteFile();
        auto stream = file.createOutputStream();

        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(),
            d.rate,
            static_cast<unsigned int> (d.channels),
            24,
            d.metadata,
            0));

        if (writer == nullptr)
            return false;

        stream.release(); // the writer owns the stream now
        const auto written = writer->writeFromAudioSampleBuffer (audio, 0, d.frames);
        writer.reset(); // writes the final header and the pad byte after odd-length data
        return written;
    }
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: vantrel3-impulse-generator <output folder>\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& d : makeDesigns())
    {
        if (! writeResponse (d, folder))
        {
            std::cerr << "cannot write " << d.name << "\n";
            return 1;
        }
    }

    return 0;
}
