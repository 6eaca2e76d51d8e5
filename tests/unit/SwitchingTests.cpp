// SPDX-License-Identifier: GPL-3.0-or-later
// Changes while audio runs, heard through the processor: machine switches, on/off switches and
// drive steps must not click at any block size, a machine switched to again must not replay the
// audio it held, the first block after a prepare must not cross-fade, and the latency reported to
// the host must be the delay of every path, whatever the switches say.
#include "helpers/MachineTestHelpers.h"
#include "helpers/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <complex>
#include <functional>

using namespace testhelpers;

namespace
{
    constexpr double rate = 48000.0;

    // Changes land on a block boundary for every block size used here.
    constexpr int changeAt = 48 * 512;
    constexpr int runLength = 48000;

    using Settings = std::vector<std::pair<const char*, float>>;

    double toDb (double gain)
    {
        return 20.0 * std::log10 (juce::jmax (gain, 1.0e-12));
    }

    /** Peak level in dBFS of channel 0 above 6 kHz between two sample positions: the signal
        through an eighth-order Butterworth high-pass (four sections) in double precision. A click
        is broadband; a 440 Hz tone and its few low harmonics stay far below this band. */
    double highBandPeakDb (const juce::AudioBuffer<float>& buffer, int from, int to)
    {
        constexpr double qs[] = { 0.50979558, 0.60134489, 0.89997622, 2.56291545 };
        std::array<juce::dsp::IIR::Filter<double>, 4> sections;

        for (size_t k = 0; k < sections.size(); ++k)
            sections[k].coefficients = juce::dsp::IIR::Coefficients<double>::makeHighPass (rate, 6000.0, qs[k]);

        double peak = 0.0;

        for (int i = 0; i < to; ++i)
        {
            auto y = static_cast<double> (buffer.getSample (0, i));

            for (auto& section : sections)
                y = section.processSample (y);

            if (i >= from)
                peak = juce::jmax (peak, std::abs (y));
        }

        return toDb (peak);
    }

    /** What a change does above 6 kHz: the peak right after it and the larger of the steady
        levels well before and well after it. */
    struct ClickMeasure
    {
        double transientDb, steadyDb;

        /** The change may not stand out of the steady state by more than a few dB, unless all of
            it stays near the float noise floor. */
        bool isClean() const { return transientDb < juce::jmax (steadyDb + 6.0, -90.0); }
    };

    std::ostream& operator<< (std::ostream& out, const ClickMeasure& m)
    {
        return out << "transient " << m.transientDb << " dBFS, steady " << m.steadyDb << " dBFS";
    }

    ClickMeasure measureClick (const juce::AudioBuffer<float>& output)
    {
        return { highBandPeakDb (output, changeAt, changeAt + 4800),
            juce::jmax (highBandPeakDb (output, changeAt - 9600, changeAt - 480), highBandPeakDb (output, changeAt + 9600, changeAt + 19200)) };
    }

    using Change = std::function<void (RuvidedorAudioProcessor&)>;

    /** A signal (a -12 dBFS 440 Hz sine unless given) through a processor prepared with the
        settings, in blocks of blockSize, with `change` made just before the block at changeAt and
        `earlier`, if given, a quarter of a second before that. */
    juce::AudioBuffer<float> runWithChange (const Settings& settings,
        int blockSize,
        const Change& change,
        const Change& earlier = {},
        juce::AudioBuffer<float> signal = makeSine (2, runLength, 440.0, rate, 0.25f))
    {
        RuvidedorAudioProcessor processor;

        for (const auto& [id, value] : settings)
            setParameter (processor, id, value);

        EXPECT_TRUE (prepareWithResponses (processor, rate, blockSize)) << "impulse responses did not load";

        const auto earlierAt = changeAt - 24 * 512;
        juce::MidiBuffer midi;

        for (int start = 0; start < runLength; start += blockSize)
        {
            if (start == earlierAt && earlier)
                earlier (processor);

            if (start == changeAt)
                change (processor);

            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, runLength - start));
            processor.processBlock (block, midi);
        }

        return signal;
    }

    const char* const machineButtons[] = { "typeAbutton", "typeBbutton", "typeCbutton", "typeDbutton", "typeEbutton", "typeFbutton" };

    /** Turns on the button of machine key 0..5 (A..F) and every other off. */
    void pressMachine (RuvidedorAudioProcessor& processor, int key)
    {
        for (int i = 0; i < 6; ++i)
            setParameter (processor, machineButtons[i], i == key ? 1.0f : 0.0f);
    }

    Settings machineSettings (int key)
    {
        Settings settings;

        for (int i = 0; i < 6; ++i)
            settings.emplace_back (machineButtons[i], i == key ? 1.0f : 0.0f);

        return settings;
    }
} // namespace

//==============================================================================
TEST (Switching, MachineChangesCrossFadeWithoutAClickAtAnyBlockSize)
{
    const std::pair<int, int> changes[] = { { 0, 5 }, { 5, 2 }, { 3, 4 } }; // A to F, F to C, D to E

    for (const auto blockSize : { 16, 512 })
    {
        for (const auto& [from, to] : changes)
        {
            SCOPED_TRACE ("block " + juce::String (blockSize) + ", key " + juce::String (from) + " to " + juce::String (to));
            const auto output = runWithChange (machineSettings (from), blockSize, [to = to] (auto& p)
                { pressMachine (p, to); });
            const auto click = measureClick (output);
            std::cout << "[ click    ] machine block " << blockSize << " " << from << "->" << to << ": " << click << std::endl;
            EXPECT_TRUE (click.isClean()) << click;
        }
    }
}

TEST (Switching, OnOffSwitchesFadeWithoutAClickAtAnyBlockSize)
{
    struct Case
    {
        const char* id;
        Settings settings;
    };

    // The filters sit where switching them changes the tone a lot; the machine section stays out
    // of their cases so that only the switch under test acts.
    const Case cases[] = {
        { "powerPower", {} },
        { "diskPower", {} },
        { "MpowerPower", {} },
        { "lpfPower", { { "MpowerPower", 0.0f }, { "lpfKnob", 1000.0f }, { "lpfresKnob", 0.5f } } },
        { "hpfPower", { { "MpowerPower", 0.0f }, { "hpfKnob", 2000.0f }, { "hpfresKnob", 0.5f } } },
    };

    for (const auto blockSize : { 16, 512 })
    {
        for (const auto& c : cases)
        {
            for (const auto turnOn : { false, true })
            {
                SCOPED_TRACE (juce::String (c.id) + (turnOn ? " on" : " off") + ", block " + juce::String (blockSize));
                auto settings = c.settings;
                settings.emplace_back (c.id, 1.0f);

                // A switch turned on was on earlier in the session, as users switch: the part it
                // brings back has stood still, not just been built.
                const auto output = runWithChange (
                    settings, blockSize, [&c, turnOn] (auto& p)
                    { setParameter (p, c.id, turnOn ? 1.0f : 0.0f); },
                    [&c, turnOn] (auto& p)
                    {
                        if (turnOn)
                            setParameter (p, c.id, 0.0f);
                    });
                const auto click = measureClick (output);
                std::cout << "[ click    ] " << c.id << (turnOn ? " on" : " off") << " block " << blockSize << ": " << click << std::endl;
                EXPECT_TRUE (click.isClean()) << click;
            }
        }
    }
}

TEST (Switching, DriveStepsRampWithoutAClick)
{
    // Steps within the clip, and steps that switch the clip in and out.
    const std::pair<float, float> steps[] = { { 0.5f, 2.1f }, { 2.1f, 0.5f }, { 0.0f, 2.1f }, { 1.5f, 0.0f } };

    for (const auto blockSize : { 16, 512 })
    {
        for (const auto& [from, to] : steps)
        {
            SCOPED_TRACE ("drive " + juce::String (from) + " to " + juce::String (to) + ", block " + juce::String (blockSize));
            const auto output = runWithChange ({ { "MpowerPower", 0.0f }, { "driveKnob", from } }, blockSize, [to = to] (auto& p)
                { setParameter (p, "driveKnob", to); });
            const auto click = measureClick (output);
            std::cout << "[ click    ] drive " << from << "->" << to << " block " << blockSize << ": " << click << std::endl;
            EXPECT_TRUE (click.isClean()) << click;
        }
    }
}

TEST (Switching, WidthMovesGlideWithoutAClick)
{
    // A -12 dBFS 220 Hz tone in the left channel only: all of it is side signal, which is what
    // width moves. Full moves both ways, a small move, and a move from one end to the other.
    const auto leftTone = makeSignal (2, runLength, [] (int ch, int i)
        { return ch == 0 ? 0.25f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate)) : 0.0f; });
    const std::pair<float, float> moves[] = { { 0.0f, 1.0f }, { 0.0f, -1.0f }, { 0.0f, 0.1f }, { 1.0f, -1.0f }, { -1.0f, 0.0f } };

    for (const auto blockSize : { 16, 512 })
    {
        for (const auto& [from, to] : moves)
        {
            SCOPED_TRACE ("width " + juce::String (from) + " to " + juce::String (to) + ", block " + juce::String (blockSize));
            const auto output = runWithChange (
                { { "widthKnob", from } }, blockSize, [to = to] (auto& p)
                { setParameter (p, "widthKnob", to); },
                {},
                leftTone);
            const auto click = measureClick (output);
            std::cout << "[ click    ] width " << from << "->" << to << " block " << blockSize << ": " << click << std::endl;
            EXPECT_LE (click.transientDb, click.steadyDb + 3.0) << click;
        }
    }
}

TEST (Switching, WidthAutomationDoesNotZip)
{
    // A host automating width moves it a little on every block: over a quarter of a second from
    // one end to the other, starting at the change. The steps must not be heard as a buzz.
    const auto leftTone = makeSignal (2, runLength, [] (int ch, int i)
        { return ch == 0 ? 0.25f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate)) : 0.0f; });

    for (const auto blockSize : { 16, 512 })
    {
        SCOPED_TRACE ("block " + juce::String (blockSize));
        RuvidedorAudioProcessor processor;
        setParameter (processor, "widthKnob", -1.0f);
        ASSERT_TRUE (prepareWithResponses (processor, rate, blockSize));

        auto signal = leftTone;
        const auto sweepLength = 12000;
        juce::MidiBuffer midi;

        for (int start = 0; start < runLength; start += blockSize)
        {
            if (start >= changeAt && start < changeAt + sweepLength)
                setParameter (processor, "widthKnob", -1.0f + 2.0f * static_cast<float> (start - changeAt) / sweepLength);

            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, runLength - start));
            processor.processBlock (block, midi);
        }

        const auto during = highBandPeakDb (signal, changeAt, changeAt + sweepLength);
        const auto steady = juce::jmax (highBandPeakDb (signal, changeAt - 9600, changeAt - 480), highBandPeakDb (signal, changeAt + sweepLength + 4800, runLength));
        std::cout << "[ zip      ] width automation block " << blockSize << ": " << during << " dBFS, steady " << steady << " dBFS" << std::endl;
        EXPECT_LE (during, steady + 3.0);
    }
}

//==============================================================================
TEST (Switching, AMachineSwitchedToAgainStartsFromSilence)
{
    // A machine plays noise, A takes over at 0.98 s, the input goes silent at 1.0 s and the first
    // machine is chosen again at 2.0 s: whatever comes out after that can only be audio it held
    // from before.
    for (const auto blockSize : { 64, 512 })
    {
        for (const auto key : { 1, 2, 3, 4, 5 })
        {
            SCOPED_TRACE ("block " + juce::String (blockSize) + ", key " + juce::String (key));
            RuvidedorAudioProcessor processor;
            pressMachine (processor, key);
            ASSERT_TRUE (prepareWithResponses (processor, rate, blockSize));

            auto signal = makeNoise (2, 120000, 0.5f, 31);
            signal.clear (48000, signal.getNumSamples() - 48000);

            const auto switchToA = 47040 / blockSize * blockSize;
            const auto switchBack = 96000 / blockSize * blockSize;
            juce::MidiBuffer midi;

            for (int start = 0; start < signal.getNumSamples(); start += blockSize)
            {
                if (start == switchToA)
                    pressMachine (processor, 0);

                if (start == switchBack)
                    pressMachine (processor, key);

                juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, signal.getNumSamples() - start));
                processor.processBlock (block, midi);
            }

            const auto burst = toDb (signal.getMagnitude (switchBack, signal.getNumSamples() - switchBack));
            std::cout << "[ stale    ] block " << blockSize << ", key " << key << ": " << burst << " dBFS after switching back" << std::endl;
            EXPECT_LT (burst, -80.0);
        }
    }
}

TEST (Switching, TheFirstBlockAfterPrepareIsTheChosenMachineAlone)
{
    // A session that starts on another machine than A: how the host cuts the first blocks must
    // not matter, which it would if the first block cross-faded from machine A.
    for (const auto key : { 2, 5 })
    {
        SCOPED_TRACE (key);
        juce::AudioBuffer<float> outputs[2];
        const int blockSizes[] = { 512, 4096 };

        for (int n = 0; n < 2; ++n)
        {
            RuvidedorAudioProcessor processor;
            pressMachine (processor, key);
            ASSERT_TRUE (prepareWithResponses (processor, rate, blockSizes[n]));
            outputs[n] = makeNoise (2, 9600, 0.5f, 8);
            processInBlocks (processor, outputs[n], blockSizes[n]);
        }

        const auto difference = maxDifference (outputs[0], outputs[1]);
        std::cout << "[ first    ] key " << key << ": blocks 512 and 4096 differ by " << difference << std::endl;
        EXPECT_LT (difference, 1.0e-4f);
    }
}

//==============================================================================
TEST (Switching, ReportedLatencyIsTheDelayOfEveryPath)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);

        // The machine section's own delay, measured through a machine without a response of its
        // own (oversampling, hysteresis and the 25 Hz shelf): the phase delay of a quiet 1 kHz
        // tone, where the shelf turns the phase by a negligible amount. The machine is prepared as
        // the processor prepares it by default: playing at 2x, the offline factor built beside it.
        TapeTypeProcessor neutral (TapeType::type3, TapeSpeed::speed0);
        neutral.setOversampling (1);
        neutral.setAlternativeOversampling (juce::roundToInt (std::log2 (RuvidedorAudioProcessor::Quality().offline)));
        neutral.prepare (sampleRate, 512);
        const auto numSamples = static_cast<int> (sampleRate);
        const auto tone = makeSine (2, numSamples, 1000.0, sampleRate, 0.05f);
        auto through = tone;

        for (int start = 0; start < numSamples; start += 512)
        {
            juce::AudioBuffer<float> block (through.getArrayOfWritePointers(), 2, start, juce::jmin (512, numSamples - start));
            neutral.process (block);
        }

        auto phaseAt = [&] (const juce::AudioBuffer<float>& b)
        {
            std::complex<double> sum;

            for (int i = numSamples / 2; i < numSamples; ++i)
                sum += static_cast<double> (b.getSample (0, i)) * std::polar (1.0, -juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate);

            return std::arg (sum);
        };

        auto lag = phaseAt (tone) - phaseAt (through);

        while (lag < 0.0)
            lag += juce::MathConstants<double>::twoPi;

        const auto measuredDelay = lag / (juce::MathConstants<double>::twoPi * 1000.0 / sampleRate);
        std::cout << "[ latency  ] " << sampleRate << " Hz: machine section delays a 1 kHz tone by " << measuredDelay << " samples" << std::endl;

        // The oversampling filters delay by whole samples; the magnetisation itself leads the
        // field by a few microseconds (about 0.3 samples at 48 kHz, 0.65 at 96 kHz), so the tone
        // comes out a little earlier than the filters alone would let it.
        RuvidedorAudioProcessor reference;
        prepare (reference, sampleRate, 256);
        const auto machineDelay = reference.getLatencySamples();
        EXPECT_GT (machineDelay, 0);
        EXPECT_LE (measuredDelay, machineDelay + 0.1);
        EXPECT_GT (measuredDelay, machineDelay - 0.75);

        // Each path around the machine section is delayed by exactly as much, and the processor
        // reports it whatever the switches are at prepare or later.
        const Settings paths[] = { {}, { { "MpowerPower", 0.0f } }, { { "powerPower", 0.0f } }, { { "diskPower", 0.0f } } };

        for (const auto& path : paths)
        {
            RuvidedorAudioProcessor processor;

            for (const auto& [id, value] : path)
                setParameter (processor, id, value);

            prepare (processor, sampleRate, 256);
            EXPECT_EQ (processor.getLatencySamples(), machineDelay);

            if (path.empty())
                continue;

            auto settle = makeNoise (2, 4096, 0.0f);
            processInBlocks (processor, settle, 256);

            auto signal = makeNoise (2, 2048, 0.0f);
            signal.setSample (0, 300, 0.5f);
            signal.setSample (1, 301, -0.25f);
            const auto input = signal;
            processInBlocks (processor, signal, 256);
            // Off passes bit for bit; the machine section off still runs the rest of the chain,
            // whose band split rounds.
            EXPECT_LT (maxDifference (signal, delayedBy (input, machineDelay)), 1.0e-6f) << path.front().first;
        }
    }
}

//==============================================================================
TEST (Switching, StereoMachinesStayMonoCompatible)
{
    // Identical left and right input: the two heads of a stereo machine may differ a little, but
    // the outputs must stay almost fully correlated.
    for (const auto key : { 1, 2, 3, 5 })
    {
        SCOPED_TRACE (key);
        RuvidedorAudioProcessor processor;
        pressMachine (processor, key);
        ASSERT_TRUE (prepareWithResponses (processor, rate, 512));

        auto signal = makeNoise (1, 48000, 0.3f, 12);
        juce::AudioBuffer<float> stereo (2, 48000);
        stereo.copyFrom (0, 0, signal, 0, 0, 48000);
        stereo.copyFrom (1, 0, signal, 0, 0, 48000);
        processInBlocks (processor, stereo, 512);

        double lr = 0.0, ll = 0.0, rr = 0.0;

        for (int i = 4800; i < 48000; ++i)
        {
            const auto l = static_cast<double> (stereo.getSample (0, i));
            const auto r = static_cast<double> (stereo.getSample (1, i));
            lr += l * r;
            ll += l * l;
            rr += r * r;
        }

        const auto correlation = lr / std::sqrt (ll * rr);
        std::cout << "[ stereo   ] key " << key << ": correlation " << correlation << std::endl;
        EXPECT_GE (correlation, 0.99);
    }
}
