// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"
#include "processor/InputGuard.h"
#include "processor/StateBytes.h"

#include <cmath>

namespace
{
    using Apvts = juce::AudioProcessorValueTreeState;

    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id,
        const juce::String& name,
        float start,
        float end,
        float interval,
        float skew,
        float defaultValue,
        juce::AudioParameterFloatAttributes attributes = {})
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 },
            name,
            juce::NormalisableRange<float> (start, end, interval, skew),
            defaultValue,
            attributes.withLabel (id).withCategory (juce::AudioProcessorParameter::genericParameter));
    }

    std::unique_ptr<juce::AudioParameterBool> makeBool (const juce::String& id, const juce::String& name, bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 },
            name,
            defaultValue,
            juce::AudioParameterBoolAttributes().withLabel (id));
    }

    int factorToIndex (int factor) noexcept
    {
        int index = 0;

        while (index < 4 && (2 << index) <= factor)
            ++index;

        return index;
    }

    bool isOn (const std::atomic<float>* value) noexcept
    {
        return value->load() != 0.0f;
    }

    /** The reader fills whatever is missing at the end of truncated bytes with empty values and
        still returns a tree. A tree read from complete bytes writes itself back as exactly those
        bytes, so anything else means the bytes were cut short and must not replace the state.
        Returns the tree's length in the bytes, 0 when they were cut short. */
    size_t completeTreeLength (const juce::ValueTree& tree, const void* data, size_t size)
    {
        juce::MemoryOutputStream rewritten;
        tree.writeToStream (rewritten);
        const auto complete = rewritten.getDataSize() <= size && std::memcmp (rewritten.getData(), data, rewritten.getDataSize()) == 0;
        return complete ? rewritten.getDataSize() : 0;
    }

    /** The session's quality settings travel after the state tree, only when they differ from the
        defaults, as a tag and one byte per factor. JUCE's tree reader stops at the end of the tree,
        so earlier versions read such bytes as they read a preset. */
    constexpr char qualityTag[4] = { 'Q', 'L', 'T', '1' };
    constexpr size_t qualityChunkSize = sizeof (qualityTag) + 2;

    RuvidedorAudioProcessor::Quality readQualityChunk (const juce::uint8* bytes, size_t size)
    {
        const RuvidedorAudioProcessor::Quality defaults;

        if (size != qualityChunkSize || std::memcmp (bytes, qualityTag, sizeof (qualityTag)) != 0)
            return defaults;

        const RuvidedorAudioProcessor::Quality stored { bytes[sizeof (qualityTag)], bytes[sizeof (qualityTag) + 1] };
        return stored.isValid() ? stored : defaults;
    }

    void replaceNonFiniteValues (juce::ValueTree& tree, const juce::AudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

            if (ranged == nullptr)
                continue;

            auto child = tree.getChildWithProperty ("id", ranged->getParameterID());

            if (! child.isValid() || ! child.hasProperty ("value"))
                continue;

            const auto value = static_cast<double> (child.getProperty ("value"));

            if (! std::isfinite (value))
                child.setProperty ("value", ranged->convertFrom0to1 (ranged->getDefaultValue()), nullptr);
        }
    }
} // namespace

//==============================================================================
RuvidedorAudioProcessor::RuvidedorAudioProcessor (ProcessorPresetManager::FolderUse presetFolderUse)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    parameters = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, "Compressor", generateLayout());

    params.sampleRatio = parameters->getRawParameterValue ("sampleRatioKnob");
    params.bitrate = parameters->getRawParameterValue ("bitrateKnob");
    params.shift = parameters->getRawParameterValue ("shiftKnob");
    params.drive = parameters->getRawParameterValue ("driveKnob");
    params.width = parameters->getRawParameterValue ("widthKnob");
    params.lpfCutoff = parameters->getRawParameterValue ("lpfKnob");
    params.lpfResonance = parameters->getRawParameterValue ("lpfresKnob");
    params.hpfCutoff = parameters->getRawParameterValue ("hpfKnob");
    params.hpfResonance = parameters->getRawParameterValue ("hpfresKnob");
    params.mix = parameters->getRawParameterValue ("mixGainKnob");
    params.inputGain = parameters->getRawParameterValue ("inputGainKnob");
    params.outputGain = parameters->getRawParameterValue ("outputGainKnob");
    params.lpfPower = parameters->getRawParameterValue ("lpfPower");
    params.hpfPower = parameters->getRawParameterValue ("hpfPower");
    params.mainPower = parameters->getRawParameterValue ("powerPower");
    params.machinePower = parameters->getRawParameterValue ("MpowerPower");
    params.diskPower = parameters->getRawParameterValue ("diskPower");

    const char* typeIds[] = { "typeAbutton", "typeBbutton", "typeCbutton", "typeDbutton", "typeEbutton", "typeFbutton" };

    for (size_t i = 0; i < params.typeButtons.size(); ++i)
        params.typeButtons[i] = parameters->getRawParameterValue (typeIds[i]);

    widthParameter = parameters->getParameter ("widthKnob");

    // Hosts read the latency before the first prepare; it depends only on the quality settings.
    setLatencySamples (latencyForQuality (getQuality()));

    // The preset manager is created here, last, once the state tree exists. Preset files hold the
    // sound only: saving or loading one leaves the quality settings alone.
    presetManager = std::make_unique<ProcessorPresetManager> (*this, *parameters, presetFolderUse);
    presetManager->setStateAccess ([this] (juce::MemoryBlock& bytes)
        { getSoundState (bytes); },
        [this] (const void* data, int size)
        { setSoundState (data, size); });
}

RuvidedorAudioProcessor::~RuvidedorAudioProcessor() = default;

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout RuvidedorAudioProcessor::generateLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto sampleRatioText = juce::AudioParameterFloatAttributes()
                               .withStringFromValueFunction ([this] (float value, int)
                                   { return sampleRatioToText (value); })
                               .withValueFromStringFunction ([this] (const juce::String& text)
                                   { return sampleRatioFromText (text); });

    layout.add (makeFloat ("sampleRatioKnob", "Sample Ratio Knob", 0.0f, 1.0f, 0.00001f, 1.0f, 1.0f, sampleRatioText));

    layout.add (makeFloat ("bitrateKnob", "Bit Rate Knob", 4.0f, 24.0f, 1.0f, 1.0f, 24.0f),
        makeFloat ("shiftKnob", "Shift Knob", -24.0f, 24.0f, 0.001f, 1.0f, 0.0f),
        makeFloat ("driveKnob", "Drive Knob", 0.0f, 2.1f, 0.01f, 1.0f, 0.0f),
        makeFloat ("widthKnob", "Width Knob", -1.0f, 1.0f, 0.01f, 1.0f, 0.0f),
        makeFloat ("lpfKnob", "Low Pass Knob", 20.0f, 20000.0f, 0.1f, 0.22f, 20000.0f),
        makeFloat ("lpfresKnob", "Low Pass Res Knob", 0.0f, 1.0f, 0.01f, 1.0f, 0.082f),
        makeFloat ("hpfKnob", "High Pass Knob", 20.0f, 10000.0f, 0.1f, 0.22f, 20.0f),
        makeFloat ("hpfresKnob", "High Pass Res Knob", 0.0f, 1.0f, 0.01f, 1.0f, 0.082f),
        makeFloat ("mixGainKnob", "Mix Knob", 0.0f, 100.0f, 0.01f, 1.0f, 100.0f),
        makeFloat ("inputGainKnob", "Input Gain Knob", -48.0f, 10.0f, 0.01f, 1.0f, 0.0f),
        makeFloat ("outputGainKnob", "Output Gain Knob", -48.0f, 10.0f, 0.01f, 1.0f, 0.0f));

    layout.add (makeBool ("lpfPower", "Lpf Power", false),
        makeBool ("hpfPower", "Hpf Power", false),
        makeBool ("powerPower", "Main Power", true),
        makeBool ("MpowerPower", "Machine Power", true),
        makeBool ("diskPower", "Disk Power", true),
        makeBool ("typeAbutton", "Type A", true),
        makeBool ("typeBbutton", "Type B", false),
        makeBool ("typeCbutton", "Type C", false),
        makeBool ("typeDbutton", "Type D", false),
        makeBool ("typeEbutton", "Type E", false),
        makeBool ("typeFbutton", "Type F", false));

    return layout;
}

//==============================================================================
double RuvidedorAudioProcessor::effectiveRateForText() const
{
    const auto rate = getSampleRate();
    const auto known = rate >= 100.0 ? rate : 48000.0;

    // At host rates of 2000 Hz or less the sample-ratio range would be empty or reversed;
    // keeping it at least 1 Hz wide keeps both conversions finite and inverse to each other.
    return juce::jmax (known, static_cast<double> (minimumReducedRate) + 1.0);
}

juce::String RuvidedorAudioProcessor::sampleRatioToText (float value) const
{
    const auto rate = effectiveRateForText();
    const auto minimum = static_cast<double> (minimumReducedRate);
    const auto hz = juce::roundToInt (static_cast<double> (value) * (rate - minimum) + minimum);
    return juce::String (static_cast<double> (hz), 0);
}

float RuvidedorAudioProcessor::sampleRatioFromText (const juce::String& text) const
{
    const auto rate = effectiveRateForText();
    auto typed = text.getCharPointer();
    const auto hz = static_cast<float> (juce::CharacterFunctions::readDoubleValue (typed));
    return static_cast<float> (static_cast<double> (hz - minimumReducedRate) / (rate - static_cast<double> (minimumReducedRate)));
}

//==============================================================================
bool RuvidedorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void RuvidedorAudioProcessor::selectMachineFromButtons() noexcept
{
    tapeProcessor.selectMachine (params.typeButtons[0]->load(),
        params.typeButtons[1]->load(),
        params.typeButtons[2]->load(),
        params.typeButtons[3]->load(),
        params.typeButtons[4]->load(),
        params.typeButtons[5]->load());
}

void RuvidedorAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto maxBlock = juce::jmax (1, maximumExpectedSamplesPerBlock);
    const auto numChannels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels(), 2);
    const juce::dsp::ProcessSpec spec { sampleRate,
        static_cast<juce::uint32> (maxBlock),
        static_cast<juce::uint32> (juce::jmax (1, getTotalNumOutputChannels())) };

    for (auto* filter : { &lowPassFilter, &highPassFilter })
    {
        filter->reset();
        filter->prepare (spec);
    }

    for (auto& reducer : sampleReducers)
        reducer.setSampleRate (sampleRate);

    for (auto& follower : peakFollowers)
    {
        if (follower == nullptr)
            follower = std::make_unique<PeakFollower>();

        follower->prepare (static_cast<float> (sampleRate));
    }

    // The machine chosen now runs from the first block on: no cross-fade from an earlier choice.
    // Both quality factors are built now; the offline flag chooses between them every block.
    selectMachineFromButtons();
    const auto quality = getQuality();
    tapeProcessor.setOversamplingIndices (factorToIndex (quality.playing), factorToIndex (quality.offline));
    tapeProcessor.setRenderingOffline (isNonRealtime());
    tapeProcessor.prepare (sampleRate, maxBlock);

    const auto latency = tapeProcessor.getLatencySamples();
    inputDelay.prepare (numChannels, latency, maxBlock);
    delayedInput.setSize (numChannels, maxBlock, false, false, true);
    scratchBuffer.setSize (numChannels, maxBlock, false, false, true);
    setLatencySamples (latency);

    // The machine section restarts from empty buffers when either of these turns on: it runs
    // unheard for a moment first, so that the start of its responses is not heard as a click.
    powerFade.prepare (sampleRate, isPoweredOn(), TapeProcessor::switchWarmUpSeconds);
    machineFade.prepare (sampleRate, isOn (params.machinePower), TapeProcessor::switchWarmUpSeconds);
    lowPassFade.prepare (sampleRate, isOn (params.lpfPower));
    highPassFade.prepare (sampleRate, isOn (params.hpfPower));
    drive.prepare (sampleRate, static_cast<float> (static_cast<double> (params.drive->load()) + 0.9));

    for (auto* gain : { &inputGainStage, &outputGainStage, &dryGainStage, &wetGainStage })
    {
        gain->prepare (spec);
        gain->setRampDurationSeconds (0.02);
    }

    // Sized for the largest block so that processing never reallocates.
    dryBuffer.setSize (numChannels, maxBlock, false, false, true);
    crosstalk.prepare (sampleRate, numChannels, maxBlock);

    preparedBlockSize = maxBlock;
    isPrepared = true;

    // JUCE's LV2 wrapper prepares once, while the plug-in is instantiated and after it has started
    // listening, so this is where the host first learns every value.
    announceParametersToLv2Host();
}

bool RuvidedorAudioProcessor::isPoweredOn() const noexcept
{
    return isOn (params.mainPower) && isOn (params.diskPower);
}

void RuvidedorAudioProcessor::releaseResources()
{
    lowPassFilter.reset();
    highPassFilter.reset();
    isPrepared = false;
    crosstalk.reset();
}

//==============================================================================
void RuvidedorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (! isPrepared)
        return;

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= preparedBlockSize)
    {
        processChunk (buffer);
        return;
    }

    // Some hosts send more than they announced: work through such a block in prepared-size pieces.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(),
            buffer.getNumChannels(),
            start,
            juce::jmin (preparedBlockSize, numSamples - start));
        processChunk (piece);
    }
}

double RuvidedorAudioProcessor::getReducedSampleRate() const noexcept
{
    const auto fs = getSampleRate();
    const auto minimum = static_cast<double> (minimumReducedRate);
    const auto reducedRate = (fs - minimum) * static_cast<double> (params.sampleRatio->load()) + minimum;
    const auto shiftHz = static_cast<double> (params.shift->load() * 1000.0f);
    return static_cast<double> (juce::roundToInt (juce::jmax (1.0, reducedRate + shiftHz)));
}

void RuvidedorAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    if (numSamples == 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    // A NaN, an infinity or an absurdly large value becomes silence here, before the latency
    // delay, the machines, the filters or the meters can take it into their states.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        if (InputGuard::countNonAudio (buffer.getReadPointer (ch), numSamples) != 0)
            InputGuard::silenceNonAudio (buffer.getWritePointer (ch), numSamples);

    const auto reducerTarget = getReducedSampleRate();

    for (auto& reducer : sampleReducers)
        reducer.setTargetRate (reducerTarget);

    lowPassFilter.setMode (juce::dsp::LadderFilterMode::LPF12);
    highPassFilter.setMode (juce::dsp::LadderFilterMode::HPF12);

    const auto machinePowerOn = isOn (params.machinePower);

    // Some hosts switch to offline rendering without a new prepare: the flag is read every block.
    tapeProcessor.setRenderingOffline (isNonRealtime());
    tapeProcessor.applyBlockSettings();
    selectMachineFromButtons();

    const auto widthPosition = juce::jlimit (0.0f, 1.0f, widthParameter->convertTo0to1 (params.width->load()));

    const auto bits = params.bitrate->load();
    const BitDepthQuantiser quantise (bits);
    drive.setTarget (static_cast<float> (static_cast<double> (params.drive->load()) + 0.9));

    const auto mix = params.mix->load() / 100.0f;
    dryGainStage.setGainLinear (1.0f - mix);
    wetGainStage.setGainLinear (mix);
    inputGainStage.setGainDecibels (params.inputGain->load());
    outputGainStage.setGainDecibels (params.outputGain->load());

    lowPassFilter.setCutoffFrequencyHz (params.lpfCutoff->load());
    lowPassFilter.setResonance (params.lpfResonance->load());
    highPassFilter.setCutoffFrequencyHz (params.hpfCutoff->load());
    highPassFilter.setResonance (params.hpfResonance->load());

    powerFade.setTarget (isPoweredOn());
    machineFade.setTarget (machinePowerOn);
    lowPassFade.setTarget (isOn (params.lpfPower));
    highPassFade.setTarget (isOn (params.hpfPower));

    // The input delayed by the machine section's latency: what every path around the machine
    // section passes on. Its history runs on every block so that it is current whenever a switch
    // turns; the delayed samples themselves are only written while such a path can be heard.
    if (powerFade.isOn() && machineFade.isOn())
        inputDelay.push (buffer, numSamples);
    else
        inputDelay.process (buffer, delayedInput, numSamples);
    const auto numChannels = juce::jmin (buffer.getNumChannels(), delayedInput.getNumChannels());

    if (powerFade.isOff())
    {
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.copyFrom (ch, 0, delayedInput, ch, 0, numSamples);

        tapeProcessor.idle();
        return;
    }

    if (machineFade.isOff())
    {
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.copyFrom (ch, 0, delayedInput, ch, 0, numSamples);

        tapeProcessor.idle();
    }
    else
    {
        tapeProcessor.process (buffer);

        if (! machineFade.isOn())
            machineFade.mix (buffer, delayedInput, numChannels, numSamples);
    }

    dryBuffer.makeCopyOf (buffer, true);

    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::AudioBlock<float> dryBlock (dryBuffer);
    const juce::dsp::ProcessContextReplacing<float> context (block);

    inputGainStage.process (context);

    runLoFiStage (buffer, quantise);

    runSwitchedFilter (lowPassFilter, lowPassFade, buffer);
    runSwitchedFilter (highPassFilter, highPassFade, buffer);

    dryGainStage.process (juce::dsp::ProcessContextReplacing<float> (dryBlock));
    wetGainStage.process (context);
    outputGainStage.process (context);

    const auto mixLength = juce::jmin (numSamples, dryBuffer.getNumSamples());

    for (int ch = 0; ch < juce::jmin (buffer.getNumChannels(), dryBuffer.getNumChannels()); ++ch)
        buffer.addFrom (ch, 0, dryBuffer, ch, 0, mixLength);

    if (getTotalNumOutputChannels() >= 2 && buffer.getNumChannels() >= 2)
        crosstalk.process (buffer, widthPosition);

    if (! powerFade.isOn())
        powerFade.mix (buffer, delayedInput, numChannels, numSamples);
}

void RuvidedorAudioProcessor::runSwitchedFilter (juce::dsp::LadderFilter<float>& filter,
    SwitchFade& fade,
    juce::AudioBuffer<float>& buffer) noexcept
{
    if (fade.isOff())
        return;

    const auto numChannels = juce::jmin (buffer.getNumChannels(), scratchBuffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();

    if (! fade.isOn())
        for (int ch = 0; ch < numChannels; ++ch)
            scratchBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);

    juce::dsp::AudioBlock<float> block (buffer);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));

    if (! fade.isOn())
        fade.mix (buffer, scratchBuffer, numChannels, numSamples);
}

void RuvidedorAudioProcessor::runLoFiStage (juce::AudioBuffer<float>& buffer, BitDepthQuantiser quantise) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    // The followers run on local copies: written through the sample pointers, which could point
    // at them as far as the compiler knows, they would go to memory and back on every sample.
    auto leftFollower = *peakFollowers[0];
    auto rightFollower = *peakFollowers[1];

    if (getTotalNumOutputChannels() >= 2 && buffer.getNumChannels() >= 2)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto curve = drive.next();
            const auto l = sampleReducers[0].reduceSample (curve (quantise (left[i])));
            const auto r = sampleReducers[1].reduceSample (curve (quantise (right[i])));
            left[i] = l;
            right[i] = r;
            leftFollower.processSample (l);
            rightFollower.processSample (r);
        }
    }
    else
    {
        auto* mono = buffer.getWritePointer (0);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = sampleReducers[0].reduceSample (drive.next() (quantise (mono[i])));
            mono[i] = x;
            leftFollower.processSample (x);
            rightFollower.processSample (x);
        }
    }

    *peakFollowers[0] = leftFollower;
    *peakFollowers[1] = rightFollower;

    // The meter shows a level some 30 times a second: the envelope at the end of each block is
    // all it needs, and publishing it once keeps the atomic stores out of the sample loop.
    leftLevel.peak.store (leftFollower.getEnvelope(), std::memory_order_release);
    rightLevel.peak.store (rightFollower.getEnvelope(), std::memory_order_release);
}

//==============================================================================
bool RuvidedorAudioProcessor::Quality::isValid() const noexcept
{
    const auto isFactor = [] (int factor, int largest)
    { return factor >= 2 && factor <= largest && (factor & (factor - 1)) == 0; };

    return isFactor (playing, 4) && isFactor (offline, 16);
}

int RuvidedorAudioProcessor::latencyForQuality (Quality quality)
{
    const TwoChannelOversampler playing (factorToIndex (quality.playing)), offline (factorToIndex (quality.offline));
    return juce::roundToInt (juce::jmax (playing.getLatencyInSamples(), offline.getLatencyInSamples()));
}

void RuvidedorAudioProcessor::setQuality (Quality newQuality)
{
    if (! newQuality.isValid() || newQuality == getQuality())
        return;

    playingFactor = newQuality.playing;
    offlineFactor = newQuality.offline;

    if (! isPrepared)
    {
        setLatencySamples (latencyForQuality (newQuality));
        return;
    }

    // The new factors' buffers are built off the audio thread, with processing suspended; the
    // prepare reports the new latency, which the plug-in wrappers pass on to the host.
    suspendProcessing (true);
    prepareToPlay (getSampleRate(), preparedBlockSize);
    suspendProcessing (false);
}

void RuvidedorAudioProcessor::setMachineOversamplingFactor (int factor)
{
    jassert (factor == 2 || factor == 4 || factor == 8 || factor == 16);
    auto quality = getQuality();
    quality.offline = 2 << (factorToIndex (juce::jlimit (2, 16, factor)) - 1);
    setQuality (quality);
}

//==============================================================================
void RuvidedorAudioProcessor::getSoundState (juce::MemoryBlock& destData)
{
    // copyState() first writes any parameter change that the value-tree state's timer has not
    // yet carried into the tree, so the bytes always hold the current values.
    const auto state = parameters->copyState();
    juce::MemoryOutputStream stream (destData, false);
    state.writeToStream (stream);
}

void RuvidedorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    getSoundState (destData);

    // At the default quality the bytes are exactly a preset's.
    const auto quality = getQuality();

    if (quality == Quality())
        return;

    destData.append (qualityTag, sizeof (qualityTag));
    const juce::uint8 factors[] = { static_cast<juce::uint8> (quality.playing), static_cast<juce::uint8> (quality.offline) };
    destData.append (factors, sizeof (factors));
}

size_t RuvidedorAudioProcessor::restoreStateTree (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return 0;

    if (! StateBytes::isReadableValueTree (data, static_cast<size_t> (sizeInBytes)))
        return 0;

    juce::MemoryInputStream stream (data, static_cast<size_t> (sizeInBytes), false);
    auto tree = juce::ValueTree::readFromStream (stream);

    if (! tree.isValid())
        return 0;

    const auto length = completeTreeLength (tree, data, static_cast<size_t> (sizeInBytes));

    if (length == 0)
        return 0;

    replaceNonFiniteValues (tree, *this);
    parameters->replaceState (tree);

    // Only the values the new state changed were announced on the way; a host showing values it
    // never saw (or stale ones) learns them all again here.
    announceParametersToLv2Host();
    return length;
}

void RuvidedorAudioProcessor::announceParametersToLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;

    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void RuvidedorAudioProcessor::setSoundState (const void* data, int sizeInBytes)
{
    restoreStateTree (data, sizeInBytes);
}

void RuvidedorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto length = restoreStateTree (data, sizeInBytes);

    if (length == 0)
        return;

    // A state without quality settings was saved at the defaults (or by an earlier version).
    const auto* bytes = static_cast<const juce::uint8*> (data);
    setQuality (readQualityChunk (bytes + length, static_cast<size_t> (sizeInBytes) - length));
}

//==============================================================================
juce::AudioProcessorEditor* RuvidedorAudioProcessor::createEditor()
{
    if (editorFactory != nullptr)
        return editorFactory (*this);

    return new juce::GenericAudioProcessorEditor (*this);
}
