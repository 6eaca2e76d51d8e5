// SPDX-License-Identifier: GPL-3.0-or-later
// The processor as a host sees it: parameters and their texts, buses, state, lifecycle, and the
// signal chain's behaviour at its edges (pass-through, fade-in, quantisation floor, block sizes).
#include "helpers/ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace testhelpers;

namespace
{
    struct ParameterRow
    {
        const char* id;
        const char* name;
        float start, end, interval, skew, defaultValue;
        bool isSwitch;
    };

    // Host order, IDs, display names, ranges and defaults as the host must see them.
    const ParameterRow parameterTable[] = {
        { "sampleRatioKnob", "Sample Ratio Knob", 0.0f, 1.0f, 0.00001f, 1.0f, 1.0f, false },
        { "bitrateKnob", "Bit Rate Knob", 4.0f, 24.0f, 1.0f, 1.0f, 24.0f, false },
        { "shiftKnob", "Shift Knob", -24.0f, 24.0f, 0.001f, 1.0f, 0.0f, false },
        { "driveKnob", "Drive Knob", 0.0f, 2.1f, 0.01f, 1.0f, 0.0f, false },
        { "widthKnob", "Width Knob", -1.0f, 1.0f, 0.01f, 1.0f, 0.0f, false },
        { "lpfKnob", "Low Pass Knob", 20.0f, 20000.0f, 0.1f, 0.22f, 20000.0f, false },
        { "lpfresKnob", "Low Pass Res Knob", 0.0f, 1.0f, 0.01f, 1.0f, 0.082f, false },
        { "hpfKnob", "High Pass Knob", 20.0f, 10000.0f, 0.1f, 0.22f, 20.0f, false },
        { "hpfresKnob", "High Pass Res Knob", 0.0f, 1.0f, 0.01f, 1.0f, 0.082f, false },
        { "mixGainKnob", "Mix Knob", 0.0f, 100.0f, 0.01f, 1.0f, 100.0f, false },
        { "inputGainKnob", "Input Gain Knob", -48.0f, 10.0f, 0.01f, 1.0f, 0.0f, false },
        { "outputGainKnob", "Output Gain Knob", -48.0f, 10.0f, 0.01f, 1.0f, 0.0f, false },
        { "lpfPower", "Lpf Power", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
        { "hpfPower", "Hpf Power", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
        { "powerPower", "Main Power", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, true },
        { "MpowerPower", "Machine Power", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, true },
        { "diskPower", "Disk Power", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, true },
        { "typeAbutton", "Type A", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, true },
        { "typeBbutton", "Type B", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
        { "typeCbutton", "Type C", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
        { "typeDbutton", "Type D", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
        { "typeEbutton", "Type E", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
        { "typeFbutton", "Type F", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    };

    juce::MemoryBlock stateOf (RuvidedorAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);
        return stream.getMemoryBlock();
    }

    void restore (RuvidedorAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    /** Every control at its default but the machine section switched off. */
    void switchMachineOff (RuvidedorAudioProcessor& processor)
    {
        setParameter (processor, "MpowerPower", 0.0f);
    }
} // namespace

//==============================================================================
TEST (ProcessorParameters, HostSeesTheTwentyThreeParametersInOrder)
{
    RuvidedorAudioProcessor processor;
    const auto& hostParameters = processor.getParameters();
    ASSERT_EQ (hostParameters.size(), 23);

    for (int index = 0; index < 23; ++index)
    {
        const auto& row = parameterTable[index];
        SCOPED_TRACE (row.id);

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (hostParameters[index]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getLabel(), row.id);
        EXPECT_TRUE (parameter->isAutomatable());
        // Values snap onto the parameter's interval: the resonance default 0.082 is used as 0.08,
        // and the shift default lands within float rounding of 0.
        const auto snapTolerance = row.interval * 0.5f + 1e-5f;
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue, snapTolerance);
        EXPECT_NEAR (rawValue (processor, row.id), row.defaultValue, snapTolerance);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        EXPECT_FLOAT_EQ (range.skew, row.skew);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr, row.isSwitch);
    }
}

TEST (ProcessorParameters, DefaultTextsFollowTheInterval)
{
    RuvidedorAudioProcessor processor;

    const std::pair<const char*, const char*> cases[] = {
        { "bitrateKnob", "24" },
        { "shiftKnob", "0.000" },
        { "driveKnob", "0.00" },
        { "lpfKnob", "20000.0" },
        { "hpfKnob", "20.0" },
        { "mixGainKnob", "100.00" },
        { "inputGainKnob", "0.00" },
        { "lpfPower", "Off" },
        { "powerPower", "On" },
    };

    for (const auto& [id, text] : cases)
    {
        auto* parameter = processor.parameters->getParameter (id);
        EXPECT_EQ (parameter->getText (parameter->getValue(), 100), text) << id;
    }
}

TEST (ProcessorParameters, SwitchesAndStepsSnapToTheirGrid)
{
    RuvidedorAudioProcessor processor;

    setParameter (processor, "bitrateKnob", 7.4f);
    EXPECT_FLOAT_EQ (rawValue (processor, "bitrateKnob"), 7.0f);

    setParameter (processor, "shiftKnob", 1.23456f);
    EXPECT_NEAR (rawValue (processor, "shiftKnob"), 1.235f, 1e-5f);

    // Skew 0.22 puts the middle of the knob far below the arithmetic middle of the range.
    auto* cutoff = processor.parameters->getParameter ("lpfKnob");
    EXPECT_LT (cutoff->convertFrom0to1 (0.5f), 2000.0f);
}

TEST (ProcessorParameters, SampleRatioTextsFollowTheHostRate)
{
    RuvidedorAudioProcessor processor;
    auto* ratio = processor.parameters->getParameter ("sampleRatioKnob");

    // Before the host has set a rate the texts assume 48 kHz.
    EXPECT_EQ (ratio->getText (1.0f, 0), "48000");
    EXPECT_EQ (ratio->getText (0.0f, 0), "2000");

    processor.setRateAndBufferSizeDetails (44100.0, 512);
    EXPECT_EQ (ratio->getText (0.5f, 0), "23050");
    EXPECT_EQ (ratio->getText (1.0f, 0), "44100");

    processor.setRateAndBufferSizeDetails (48000.0, 512);
    EXPECT_FLOAT_EQ (ratio->getValueForText ("25000"), 0.5f);
    EXPECT_EQ (ratio->getText (0.5f, 0), "25000");
    EXPECT_NEAR (ratio->getValueForText ("  31000 Hz"), (31000.0f - 2000.0f) / 46000.0f, 1e-5f);
}

TEST (ProcessorParameters, SampleRatioTextsStayFiniteAtTinyHostRates)
{
    RuvidedorAudioProcessor processor;
    auto* ratio = processor.parameters->getParameter ("sampleRatioKnob");

    for (const auto rate : { 1000.0, 2000.0, 2000.5 })
    {
        processor.setRateAndBufferSizeDetails (rate, 64);

        for (const auto value : { 0.0f, 0.5f, 1.0f })
        {
            const auto text = ratio->getText (value, 0);
            EXPECT_TRUE (text.containsOnly ("0123456789")) << rate << " " << text;

            const auto back = ratio->getValueForText (text);
            EXPECT_TRUE (std::isfinite (back)) << rate;
            EXPECT_NEAR (back, value, 0.5f) << rate;
        }
    }
}

//==============================================================================
TEST (ProcessorHostAnswers, FixedAnswers)
{
    RuvidedorAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Vantrel3");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (ProcessorHostAnswers, AcceptsOnlyMatchingMonoOrStereo)
{
    RuvidedorAudioProcessor processor;
    using Set = juce::AudioChannelSet;

    const struct
    {
        Set in, out;
        bool accepted;
    } cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

//==============================================================================
TEST (ProcessorState, RoundTripRestoresEveryParameterAndBothPresetProperties)
{
    RuvidedorAudioProcessor source;
    juce::Random random (7);

    for (auto* parameter : source.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());

    source.parameters->state.setProperty ("Current_Selected_Preset", "Grit", nullptr);
    source.parameters->state.setProperty ("Preset_Has_Been_Modified", true, nullptr);

    const auto bytes = stateOf (source);

    RuvidedorAudioProcessor target;
    restore (target, bytes);

    for (const auto& row : parameterTable)
        EXPECT_EQ (rawValue (target, row.id), rawValue (source, row.id)) << row.id;

    EXPECT_EQ (target.parameters->state.getProperty ("Current_Selected_Preset").toString(), "Grit");
    EXPECT_TRUE (static_cast<bool> (target.parameters->state.getProperty ("Preset_Has_Been_Modified")));
    EXPECT_EQ (stateOf (target), bytes);
}

TEST (ProcessorState, BytesAreTheBareValueTree)
{
    RuvidedorAudioProcessor processor;
    setParameter (processor, "bitrateKnob", 9.0f);

    // A value set just now is in the bytes at once, not only after the state's timer has run.
    const auto bytes = stateOf (processor);
    const auto tree = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());

    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType().toString(), "Compressor");
    EXPECT_EQ (bytesOf (tree), bytes);
    EXPECT_EQ (static_cast<float> (tree.getChildWithProperty ("id", "bitrateKnob").getProperty ("value")), 9.0f);

    // The destination's old content is replaced, not appended to.
    juce::MemoryBlock reused (10000, true);
    processor.getStateInformation (reused);
    EXPECT_EQ (reused, bytes);
}

TEST (ProcessorState, BytesThatAreNoTreeChangeNothing)
{
    RuvidedorAudioProcessor processor;
    setParameter (processor, "driveKnob", 1.5f);
    const auto before = stateOf (processor);

    const auto valid = before;
    const juce::MemoryBlock truncated (valid.getData(), valid.getSize() / 3);
    const juce::MemoryBlock garbage ("\xff\xfe\x01 not a tree at all", 20);

    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (valid.getData(), 0);

    for (const auto* block : { &truncated, &garbage })
        restore (processor, *block);

    EXPECT_FLOAT_EQ (rawValue (processor, "driveKnob"), 1.5f);
    EXPECT_EQ (stateOf (processor), before);
}

TEST (ProcessorState, MissingAndNonFiniteValuesFallBackToDefaults)
{
    RuvidedorAudioProcessor processor;
    setParameter (processor, "driveKnob", 1.5f);
    setParameter (processor, "widthKnob", 0.5f);
    setParameter (processor, "mixGainKnob", 30.0f);
    setParameter (processor, "inputGainKnob", -6.0f);

    auto tree = processor.parameters->copyState();
    tree.removeChild (tree.getChildWithProperty ("id", "driveKnob"), nullptr);
    tree.getChildWithProperty ("id", "widthKnob").setProperty ("value", std::numeric_limits<double>::quiet_NaN(), nullptr);
    tree.getChildWithProperty ("id", "mixGainKnob").setProperty ("value", std::numeric_limits<double>::infinity(), nullptr);
    tree.getChildWithProperty ("id", "inputGainKnob").setProperty ("value", "-inf", nullptr);

    restore (processor, bytesOf (tree));

    EXPECT_FLOAT_EQ (rawValue (processor, "driveKnob"), 0.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, "widthKnob"), 0.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, "mixGainKnob"), 100.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, "inputGainKnob"), 0.0f);
}

TEST (ProcessorState, ATreeOfAnotherTypeIsAccepted)
{
    RuvidedorAudioProcessor processor;
    juce::ValueTree foreign ("SomethingElse");
    foreign.setProperty ("Current_Selected_Preset", "Foreign", nullptr);
    juce::ValueTree bits ("PARAM");
    bits.setProperty ("id", "bitrateKnob", nullptr).setProperty ("value", 6.0, nullptr);
    foreign.addChild (bits, -1, nullptr);

    restore (processor, bytesOf (foreign));

    EXPECT_FLOAT_EQ (rawValue (processor, "bitrateKnob"), 6.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, "mixGainKnob"), 100.0f);
    EXPECT_EQ (processor.parameters->state.getProperty ("Current_Selected_Preset").toString(), "Foreign");
}

//==============================================================================
TEST (ProcessorLifecycle, PassesAudioUntouchedBeforePrepareAndAfterRelease)
{
    RuvidedorAudioProcessor processor;
    setParameter (processor, "bitrateKnob", 4.0f);
    const auto input = makeNoise (2, 700, 0.8f);
    juce::MidiBuffer midi;

    auto unprepared = input;
    processor.processBlock (unprepared, midi);
    EXPECT_TRUE (bitIdentical (unprepared, input));

    prepare (processor, 48000.0, 512);
    processor.releaseResources();

    auto released = input;
    processInBlocks (processor, released, 512);
    EXPECT_TRUE (bitIdentical (released, input));
}

// A VST3 host is asked to restart whenever the reported latency changes, and the wrapper asks
// from whichever thread prepares. The delay is fixed, so it must be known before any prepare and
// never change in one.
TEST (ProcessorLifecycle, ReportsItsLatencyFromConstructionAndNeverChangesIt)
{
    struct LatencyWatcher : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            latencyChanges += details.latencyChanged ? 1 : 0;
        }
        int latencyChanges = 0;
    };

    RuvidedorAudioProcessor processor;
    const auto atConstruction = processor.getLatencySamples();
    EXPECT_GT (atConstruction, 0);

    LatencyWatcher watcher;
    processor.addListener (&watcher);

    // The dry path (main power off, settled at each prepare) is the plain latency delay.
    setParameter (processor, "powerPower", 0.0f);

    const struct
    {
        double rate;
        int block;
    } preparations[] = { { 44100.0, 512 }, { 48000.0, 64 }, { 96000.0, 1 }, { 192000.0, 4096 }, { 22050.0, 333 } };

    for (const auto& preparation : preparations)
    {
        SCOPED_TRACE (juce::String (preparation.rate) + " Hz, block " + juce::String (preparation.block));
        prepare (processor, preparation.rate, preparation.block);
        EXPECT_EQ (processor.getLatencySamples(), atConstruction);

        // The delay reported is the one the signal takes: a click comes out that many samples late.
        auto impulse = makeSignal (2, atConstruction + 8, [] (int, int i)
            { return i == 0 ? 1.0f : 0.0f; });
        processInBlocks (processor, impulse, preparation.block);
        EXPECT_FLOAT_EQ (impulse.getSample (0, atConstruction), 1.0f);
    }

    processor.releaseResources();
    processor.removeListener (&watcher);
    EXPECT_EQ (watcher.latencyChanges, 0);
}

TEST (ProcessorLifecycle, EitherPowerSwitchOffPassesTheInputDelayedByTheLatency)
{
    for (const auto* powerSwitch : { "powerPower", "diskPower" })
    {
        SCOPED_TRACE (powerSwitch);
        RuvidedorAudioProcessor processor;
        prepare (processor, 48000.0, 256);
        const auto latency = processor.getLatencySamples();
        ASSERT_GT (latency, 0);

        // Everything that could colour the sound is turned up.
        setParameter (processor, "bitrateKnob", 4.0f);
        setParameter (processor, "driveKnob", 2.1f);
        setParameter (processor, "sampleRatioKnob", 0.0f);
        setParameter (processor, "lpfPower", 1.0f);
        setParameter (processor, "hpfPower", 1.0f);
        setParameter (processor, "widthKnob", 1.0f);
        setParameter (processor, "inputGainKnob", 10.0f);
        setParameter (processor, powerSwitch, 0.0f);

        // The switch fades out first; from the end of the fade on the input passes bit for bit.
        const auto input = makeNoise (2, 4000, 0.9f);
        auto output = input;
        processInBlocks (processor, output, 256);
        const auto fadeLength = juce::roundToInt (SwitchFade::fadeSeconds * 48000.0);
        EXPECT_TRUE (bitIdenticalFrom (output, delayedBy (input, latency), fadeLength));
        EXPECT_FALSE (bitIdenticalFrom (output, delayedBy (input, latency), 0));
    }
}

TEST (ProcessorLifecycle, PowerSwitchFreezesTheChainAndResumesWhereItStopped)
{
    // Two identical processors; one is switched off for a while in the middle. The switch fades,
    // so the paused one runs the chain for the fade-out's blocks (512 samples here) before it
    // stands still. The reference runs the same powered samples and nothing else; once the
    // paused one is powered again and its fade-in is over, both must agree exactly.
    RuvidedorAudioProcessor reference, paused;

    for (auto* processor : { &reference, &paused })
    {
        prepare (*processor, 48000.0, 128);
        switchMachineOff (*processor);
        setParameter (*processor, "lpfPower", 1.0f);
        setParameter (*processor, "lpfKnob", 800.0f);
        setParameter (*processor, "sampleRatioKnob", 0.2f);
    }

    constexpr int fadeBlocks = 512; // a 480-sample fade in blocks of 128
    const auto first = makeNoise (2, 1024, 0.5f, 1);
    const auto second = makeNoise (2, 1024, 0.5f, 2);
    auto ignored = makeNoise (2, 1024, 0.5f, 3);

    // What the chain sees on resuming is the input delayed by the latency, so the end of the
    // paused stretch repeats the samples the reference saw at the same point.
    for (int ch = 0; ch < 2; ++ch)
        ignored.copyFrom (ch, 1024 - 64, ignored, ch, fadeBlocks - 64, 64);

    auto referenceFirst = first;
    processInBlocks (reference, referenceFirst, 128);
    juce::AudioBuffer<float> referenceFade (2, fadeBlocks);

    for (int ch = 0; ch < 2; ++ch)
        referenceFade.copyFrom (ch, 0, ignored, ch, 0, fadeBlocks);

    processInBlocks (reference, referenceFade, 128);
    auto referenceSecond = second;
    processInBlocks (reference, referenceSecond, 128);

    auto pausedFirst = first;
    processInBlocks (paused, pausedFirst, 128);
    setParameter (paused, "powerPower", 0.0f);
    auto pausedIgnored = ignored;
    processInBlocks (paused, pausedIgnored, 128);
    setParameter (paused, "powerPower", 1.0f);
    auto pausedSecond = second;
    processInBlocks (paused, pausedSecond, 128);

    // Powering up again runs the chain unheard for a short warm-up, then fades it in.
    const auto fadeIn = juce::roundToInt ((SwitchFade::fadeSeconds + TapeProcessor::switchWarmUpSeconds) * 48000.0);
    EXPECT_TRUE (bitIdenticalFrom (pausedSecond, referenceSecond, (fadeIn + 127) / 128 * 128));
    EXPECT_GT (maxDifference (pausedSecond, referenceSecond), 1e-3f); // the fade-in itself
}

TEST (ProcessorLifecycle, FadesInAfterConstructionButNotAfterALaterPrepare)
{
    RuvidedorAudioProcessor processor;
    switchMachineOff (processor);
    prepare (processor, 48000.0, 480);

    const auto constant = makeSignal (2, 2400, [] (int, int)
        { return 0.25f; });
    auto first = constant;
    processInBlocks (processor, first, 480);

    // The gains ramp up from 0 over 0.02 s (960 samples at 48 kHz).
    EXPECT_NEAR (first.getSample (0, 0), 0.0f, 1e-6f);
    EXPECT_GT (first.getSample (0, 480), 0.0f);
    EXPECT_LT (first.getSample (0, 480), 0.2f);
    EXPECT_NEAR (first.getSample (0, 1000), 0.25f, 1e-6f);
    EXPECT_NEAR (first.getSample (1, 2399), 0.25f, 1e-6f);

    // A prepare clears the latency delay, so the first samples out are the silence it held.
    prepare (processor, 48000.0, 480);
    auto second = constant;
    processInBlocks (processor, second, 480);
    EXPECT_NEAR (second.getSample (0, processor.getLatencySamples()), 0.25f, 1e-6f);
}

TEST (ProcessorLifecycle, SecondPrepareKeepsTheSampleAndHoldRunning)
{
    // One processor runs straight through, the other is prepared again half-way. A prepare keeps
    // the reducer's target and cycle, and restarts no gain ramp, so both must go on alike.
    RuvidedorAudioProcessor straight, reprepared;

    for (auto* processor : { &straight, &reprepared })
    {
        switchMachineOff (*processor);
        setParameter (*processor, "sampleRatioKnob", 0.0f);
        setParameter (*processor, "shiftKnob", 0.7f);
        prepare (*processor, 48000.0, 64);
    }

    const auto first = makeNoise (2, 4800, 0.5f, 1);
    const auto second = makeNoise (2, 4800, 0.5f, 2);

    for (auto* processor : { &straight, &reprepared })
    {
        auto signal = first;
        processInBlocks (*processor, signal, 64);
    }

    prepare (reprepared, 48000.0, 64);

    auto a = second;
    processInBlocks (straight, a, 64);
    auto b = second;
    processInBlocks (reprepared, b, 64);

    // The prepare clears the few samples of the latency delay, which the first hold takes up;
    // from the second hold on both agree.
    EXPECT_LT (maxDifference (a, b, 64), 1e-6f);
}

//==============================================================================
TEST (ProcessorChain, DefaultsWithTheMachineOffOnlyQuantise)
{
    RuvidedorAudioProcessor processor;
    switchMachineOff (processor);
    prepare (processor, 48000.0, 512);

    // Let the fade-in after construction settle.
    auto settle = makeNoise (2, 2048, 0.5f, 4);
    processInBlocks (processor, settle, 512);

    const auto input = makeNoise (2, 8192, 0.9f, 5);
    auto output = input;
    processInBlocks (processor, output, 512);

    // Truncation onto the 24-bit grid (steps of 2^-21) is the only change; the width stage's
    // band split adds no more than a couple of float rounding steps.
    const auto latency = processor.getLatencySamples();
    const auto expected = delayedBy (input, latency);
    const auto step = 1.0f / 2097152.0f;
    EXPECT_LE (maxDifference (output, expected, latency), step + 2.0f * std::numeric_limits<float>::epsilon());
    EXPECT_GT (maxDifference (output, expected, latency), 0.0f);
}

TEST (ProcessorChain, MixZeroOutputsTheDrySignalWhateverTheOutputGain)
{
    RuvidedorAudioProcessor processor;
    switchMachineOff (processor);
    setParameter (processor, "mixGainKnob", 0.0f);
    setParameter (processor, "outputGainKnob", 10.0f);
    setParameter (processor, "bitrateKnob", 4.0f);
    prepare (processor, 48000.0, 512);

    auto settle = makeNoise (2, 2048, 0.5f, 4);
    processInBlocks (processor, settle, 512);

    const auto input = makeNoise (2, 4096, 0.5f, 6);
    auto output = input;
    processInBlocks (processor, output, 512);
    const auto latency = processor.getLatencySamples();
    EXPECT_LT (maxDifference (output, delayedBy (input, latency), latency), 1e-6f);
}

TEST (ProcessorChain, FiltersBandLimitAndCombineIntoABandPass)
{
    RuvidedorAudioProcessor processor;
    switchMachineOff (processor);
    setParameter (processor, "lpfPower", 1.0f);
    setParameter (processor, "lpfKnob", 2000.0f);
    setParameter (processor, "lpfresKnob", 0.0f);
    setParameter (processor, "hpfPower", 1.0f);
    setParameter (processor, "hpfKnob", 500.0f);
    setParameter (processor, "hpfresKnob", 0.0f);
    prepare (processor, 48000.0, 512);

    auto levelAt = [&] (double frequency)
    {
        auto signal = makeSine (2, 24000, frequency, 48000.0, 0.5f);
        processInBlocks (processor, signal, 512);
        return amplitudeAt (signal.getReadPointer (0), 12000, 12000, frequency, 48000.0);
    };

    const auto passBand = levelAt (1000.0);
    EXPECT_GT (passBand, 0.2);
    EXPECT_LT (levelAt (60.0), passBand * 0.1);
    EXPECT_LT (levelAt (15000.0), passBand * 0.1);
}

TEST (ProcessorChain, MonoLayoutRunsOnOneChannelAndFeedsBothMeters)
{
    RuvidedorAudioProcessor processor;
    switchMachineOff (processor);
    setParameter (processor, "widthKnob", -1.0f);
    prepare (processor, 48000.0, 256, 1);

    auto settle = makeNoise (1, 1024, 0.5f, 4);
    processInBlocks (processor, settle, 256);

    const auto input = makeSine (1, 2048, 440.0, 48000.0, 0.7f);
    auto output = input;
    processInBlocks (processor, output, 256);

    // Width does not apply to one channel: the signal only meets the 24-bit grid.
    const auto latency = processor.getLatencySamples();
    EXPECT_LE (maxDifference (output, delayedBy (input, latency), latency), 1.0f / 2097152.0f);
    EXPECT_GT (processor.leftLevel.peak.load(), 0.5f);
    EXPECT_EQ (processor.leftLevel.peak.load(), processor.rightLevel.peak.load());
}

TEST (ProcessorChain, MetersFollowEachChannel)
{
    RuvidedorAudioProcessor processor;
    switchMachineOff (processor);
    prepare (processor, 48000.0, 512);

    auto signal = makeSignal (2, 4096, [] (int ch, int)
        { return ch == 0 ? 0.8f : 0.2f; });
    processInBlocks (processor, signal, 512);

    EXPECT_NEAR (processor.leftLevel.peak.load(), 0.8f, 1e-3f);
    EXPECT_NEAR (processor.rightLevel.peak.load(), 0.2f, 1e-3f);
}

// The meter is given the envelope where a block ends, not the loudest moment inside it: a burst
// at the start of a block has already decayed by the end of that block.
TEST (ProcessorChain, MetersHoldTheEnvelopeWhereTheBlockEnds)
{
    RuvidedorAudioProcessor processor;
    switchMachineOff (processor);
    prepare (processor, 48000.0, 512);

    // Past the processor's start-up, with the meters back at zero.
    auto silence = makeSignal (2, 16 * 512, [] (int, int)
        { return 0.0f; });
    processInBlocks (processor, silence, 512);
    ASSERT_EQ (processor.leftLevel.peak.load(), 0.0f);

    constexpr int burstLength = 100;
    auto signal = makeSignal (2, 512, [] (int ch, int i)
        { return i < burstLength ? (ch == 0 ? 0.8f : -0.4f) : 0.0f; });
    processInBlocks (processor, signal, 512);

    // The meters see the burst after the processor's delay; the rest of the block is silence.
    const auto latency = processor.getLatencySamples();
    const auto expected = [&] (float level)
    {
        PeakFollower follower;
        follower.prepare (48000.0f);

        for (int i = 0; i < 512; ++i)
            follower.processSample (i >= latency && i < latency + burstLength ? level : 0.0f);

        return follower.getEnvelope();
    };

    EXPECT_NEAR (processor.leftLevel.peak.load(), expected (0.8f), 1e-5f);
    EXPECT_NEAR (processor.rightLevel.peak.load(), expected (0.4f), 1e-5f);
    EXPECT_LT (processor.leftLevel.peak.load(), 0.8f * 0.95f);
}

TEST (ProcessorChain, ZeroLengthBlocksChangeNothing)
{
    RuvidedorAudioProcessor processor;
    prepare (processor, 48000.0, 512);
    auto signal = makeNoise (2, 512, 0.6f);
    processInBlocks (processor, signal, 512);
    const auto left = processor.leftLevel.peak.load();

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;

    for (int i = 0; i < 10; ++i)
        processor.processBlock (empty, midi);

    EXPECT_EQ (processor.leftLevel.peak.load(), left);
}

TEST (ProcessorChain, BlocksLongerThanPreparedAreProcessedLikePreparedPieces)
{
    RuvidedorAudioProcessor whole, pieces;

    for (auto* processor : { &whole, &pieces })
    {
        switchMachineOff (*processor);
        setParameter (*processor, "sampleRatioKnob", 0.4f);
        setParameter (*processor, "driveKnob", 1.0f);
        setParameter (*processor, "lpfPower", 1.0f);
        setParameter (*processor, "widthKnob", 0.6f);
        prepare (*processor, 44100.0, 256);
    }

    const auto input = makeNoise (2, 3000, 0.7f);
    auto a = input;
    processInBlocks (whole, a, 3000);
    auto b = input;
    processInBlocks (pieces, b, 256);

    EXPECT_TRUE (bitIdentical (a, b));
}

TEST (ProcessorState, HostileBytesAreRejectedBeforeTheyAreRead)
{
    // Bytes in the value tree's binary form whose counts cannot be true: the reader would reserve
    // or loop for them, or recurse until the stack runs out.
    auto compressedInt = [] (juce::MemoryOutputStream& out, int value)
    { out.writeCompressedInt (value); };
    auto treeHeader = [&] (juce::MemoryOutputStream& out, const char* type, int numProperties)
    {
        out.writeString (type);
        compressedInt (out, numProperties);
    };

    std::vector<std::pair<const char*, juce::MemoryBlock>> cases;

    {
        juce::MemoryOutputStream out;
        treeHeader (out, "Compressor", 0);
        compressedInt (out, 1929409432);
        cases.emplace_back ("a billion children", out.getMemoryBlock());
    }
    {
        juce::MemoryOutputStream out;
        treeHeader (out, "Compressor", 2000000000);
        cases.emplace_back ("two billion properties", out.getMemoryBlock());
    }
    {
        juce::MemoryOutputStream out;
        treeHeader (out, "Compressor", 1);
        out.writeString ("value");
        compressedInt (out, 6);
        out.writeByte (7); // an array
        compressedInt (out, 1000000000);
        compressedInt (out, 0);
        cases.emplace_back ("an array of a billion items", out.getMemoryBlock());
    }
    {
        juce::MemoryOutputStream out;
        treeHeader (out, "Compressor", 1);
        out.writeString ("blob");
        compressedInt (out, 2000000000);
        out.writeByte (8); // binary
        cases.emplace_back ("a two-gigabyte binary value", out.getMemoryBlock());
    }
    {
        juce::MemoryOutputStream out;

        for (int depth = 0; depth < 5000; ++depth)
        {
            treeHeader (out, "T", 0);
            compressedInt (out, 1);
        }

        cases.emplace_back ("nesting 5000 deep", out.getMemoryBlock());
    }

    RuvidedorAudioProcessor processor;
    setParameter (processor, "bitrateKnob", 11.0f);
    const auto before = stateOf (processor);

    for (const auto& [name, bytes] : cases)
    {
        restore (processor, bytes);
        EXPECT_EQ (stateOf (processor), before) << name;
    }

    // A genuine state still goes through.
    RuvidedorAudioProcessor other;
    restore (other, before);
    EXPECT_FLOAT_EQ (rawValue (other, "bitrateKnob"), 11.0f);
}
