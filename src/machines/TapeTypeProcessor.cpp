// SPDX-License-Identifier: GPL-3.0-or-later
#include "machines/TapeTypeProcessor.h"

#include "ImpulseResponses.h"
#include "machines/ImpulseResponseLoader.h"
#include "machines/RaisedCosineFade.h"

namespace
{
    /** How a machine reads its response file: both channels or only the first. */
    enum class Channels
    {
        stereo,
        first
    };

    /** Whether silence at both ends of the response is cut away. */
    enum class Trim
    {
        no,
        yes
    };

    /** The settings of one machine: its response and how it is read, trims and model settings. */
    struct MachineSettings
    {
        const char* const* response;
        const int* responseSize;
        Channels channels;
        Trim trim;
        float inputGain, outputGain;
        float saturation, width, reversibility;
    };

    // Machine F's trim brings its response to the level of the other machines. A trim of 0.12 would
    // need a response with some +29 dB of gain, which a 24-bit response peaking below full scale
    // can only carry when smeared into a reverb-like tail; with our response it left F about 22 dB
    // quieter than every other machine.
    constexpr float machineFOutputTrim = 1.5f;

    MachineSettings settingsFor (TapeType type, TapeSpeed speed) noexcept
    {
        using namespace ImpulseResponses;
        constexpr auto stereo = Channels::stereo;
        constexpr auto firstChannel = Channels::first;
        constexpr auto keep = Trim::no;
        constexpr auto trim = Trim::yes;
        const auto slow = speed == TapeSpeed::speed0;

        switch (type)
        {
            case TapeType::type0:
                return slow ? MachineSettings { &impulseTypeA, &impulseTypeASize, stereo, keep, 0.3f, 2.0f, 0.7f, 0.82f, 0.65f }
                            : MachineSettings { &impulseTypeB, &impulseTypeBSize, stereo, keep, 0.3f, 1.0f, 0.7f, 0.82f, 0.65f };
            case TapeType::type1:
                return slow ? MachineSettings { &impulseTypeC, &impulseTypeCSize, stereo, keep, 0.3f, 1.0f, 0.6f, 0.82f, 0.7f }
                            : MachineSettings { &impulseTypeD, &impulseTypeDSize, firstChannel, trim, 0.3f, 1.3f, 0.6f, 0.82f, 0.1f };
            case TapeType::type2:
                return slow ? MachineSettings { &impulseTypeE, &impulseTypeESize, stereo, keep, 0.3f, 0.8f, 0.6f, 0.82f, 0.1f }
                            : MachineSettings { &impulseTypeF, &impulseTypeFSize, stereo, keep, 0.3f, machineFOutputTrim, 0.6f, 0.82f, 0.7f };
            case TapeType::type3:
            case TapeType::type4:
            case TapeType::type5:
            default:
                break;
        }

        return { nullptr, nullptr, stereo, keep, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f };
    }
} // namespace

juce::AudioBuffer<float> TapeTypeProcessor::loadImpulseResponse (TapeType type, TapeSpeed speed, double sampleRate)
{
    const auto settings = settingsFor (type, speed);

    if (settings.response == nullptr)
        return {};

    return ImpulseResponseLoader::load (*settings.response,
        static_cast<size_t> (*settings.responseSize),
        settings.channels == Channels::stereo,
        settings.trim == Trim::yes,
        sampleRate);
}

TapeTypeProcessor::TapeTypeProcessor (TapeType type, TapeSpeed speed)
    : machineType (type)
    , machineSpeed (speed)
{
    const auto settings = settingsFor (type, speed);
    hasResponse = settings.response != nullptr;
    inputGain = settings.inputGain;
    outputGain = settings.outputGain;

    for (auto& model : hysteresis)
    {
        model.configure (static_cast<double> (settings.saturation),
            static_cast<double> (settings.width),
            static_cast<double> (settings.reversibility));
        model.setSolver (4);
    }
}

void TapeTypeProcessor::prepare (double sampleRate, int maximumBlockSize)
{
    hostSampleRate = static_cast<float> (sampleRate);

    // Only the oversamplers of the factor asked for and of its alternative are built and sized:
    // the others would hold buffers for every factor in all twelve machines. Any other factor
    // asked for later takes effect with the next prepare.
    const auto wanted = [this] (size_t i)
    { return static_cast<int> (i) == oversamplingIndex || static_cast<int> (i) == alternativeIndex; };

    alignedLatency = 0;

    for (size_t i = 0; i < oversamplers.size(); ++i)
    {
        if (! wanted (i))
        {
            oversamplers[i].reset();
            continue;
        }

        if (oversamplers[i] == nullptr)
            oversamplers[i] = std::make_unique<TwoChannelOversampler> (static_cast<int> (i));

        oversamplers[i]->initProcessing (maximumBlockSize);
        alignedLatency = juce::jmax (alignedLatency, juce::roundToInt (oversamplers[i]->getLatencyInSamples()));
    }

    for (size_t i = 0; i < oversamplers.size(); ++i)
    {
        const auto own = oversamplers[i] != nullptr ? juce::roundToInt (oversamplers[i]->getLatencyInSamples()) : 0;
        const auto delay = oversamplers[i] != nullptr ? alignedLatency - own : 0;
        alignments[i].prepare (2, delay, delay > 0 ? maximumBlockSize : 1);
    }

    activeIndex = oversamplingIndex;
    outgoingIndex = -1;
    setModelRate (hysteresis, activeIndex);

    // The second signal path exists only when there is a second factor to fade from.
    const auto twoFactors = alternativeIndex >= 0 && alternativeIndex != oversamplingIndex;
    fadeBuffer.setSize (2, twoFactors ? juce::jmax (1, maximumBlockSize) : 0, false, false, false);
    fadeLength = juce::jmax (1, juce::roundToInt (factorFadeSeconds * sampleRate));
    warmUpLength = juce::roundToInt (factorWarmUpSeconds * sampleRate);
    fadePosition = 0;

    // Decoding and resampling happen here, off the audio thread; a machine without a response
    // of its own convolves with a unit impulse.
    convolution.prepare (loadImpulseResponse (machineType, machineSpeed, sampleRate));
    responseLoaded = true;

    lowShelfCoefficients = *juce::dsp::IIR::Coefficients<float>::makeLowShelf (sampleRate,
        lowShelfFrequency,
        0.70710677f,
        lowShelfGain);
    lowShelf.setCoefficients (lowShelfCoefficients);
    lowShelf.reset();
}

bool TapeTypeProcessor::isPrepared (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, static_cast<int> (oversamplers.size()))
           && oversamplers[static_cast<size_t> (index)] != nullptr;
}

void TapeTypeProcessor::setModelRate (HysteresisPair& models, int index) noexcept
{
    const auto modelRate = static_cast<double> (1 << index) * static_cast<double> (hostSampleRate);

    for (auto& model : models)
        model.setSampleRate (modelRate);
}

void TapeTypeProcessor::setOversampling (int index) noexcept
{
    // Taken up by the next block (or the next prepare when the factor has no oversampler yet):
    // building one here would allocate on the audio thread.
    oversamplingIndex = juce::jlimit (0, static_cast<int> (oversamplers.size()) - 1, index);
}

void TapeTypeProcessor::setAlternativeOversampling (int index) noexcept
{
    alternativeIndex = juce::isPositiveAndBelow (index, static_cast<int> (oversamplers.size())) ? index : -1;
}

void TapeTypeProcessor::setSolver (int iterations) noexcept
{
    for (auto& model : hysteresis)
        model.setSolver (iterations);
}

void TapeTypeProcessor::reset() noexcept
{
    for (auto& oversampler : oversamplers)
        if (oversampler != nullptr)
            oversampler->reset();

    for (auto& alignment : alignments)
        alignment.reset();

    lowShelf.reset();
    convolution.reset();

    // Starting from silence there is nothing to fade from: a factor asked for meanwhile takes
    // over at once.
    if (outgoingIndex >= 0)
        outgoingIndex = -1;

    if (oversamplingIndex != activeIndex && isPrepared (oversamplingIndex))
    {
        activeIndex = oversamplingIndex;
        setModelRate (hysteresis, activeIndex);
    }

    for (size_t ch = 0; ch < restartLevel.size(); ++ch)
        restartLevel[ch] = hysteresis[ch].getLastMagnetisation();
}

int TapeTypeProcessor::getOversamplingLatency() const noexcept
{
    return alignedLatency;
}

void TapeTypeProcessor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);

    buffer.applyGain (inputGain);

    if (outgoingIndex < 0 && oversamplingIndex != activeIndex && isPrepared (oversamplingIndex))
    {
        // The incoming factor starts from the magnetisation the running one has reached; the
        // running one goes on with a copy of its models until it has faded out.
        outgoingIndex = activeIndex;
        outgoingHysteresis = hysteresis;
        activeIndex = oversamplingIndex;
        setModelRate (hysteresis, activeIndex);
        oversamplers[static_cast<size_t> (activeIndex)]->reset();
        alignments[static_cast<size_t> (activeIndex)].reset();
        fadePosition = -warmUpLength;
    }

    if (outgoingIndex >= 0)
    {
        crossFadeFactors (buffer, numChannels);
    }
    else
    {
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(),
            static_cast<size_t> (numChannels),
            static_cast<size_t> (buffer.getNumSamples()));
        runOversampled (activeIndex, hysteresis, restartLevel, block, numChannels);
    }

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(),
        static_cast<size_t> (numChannels),
        static_cast<size_t> (buffer.getNumSamples()));
    lowShelf.process (buffer.getArrayOfWritePointers(), numChannels, buffer.getNumSamples());
    convolution.process (block);

    buffer.applyGain (outputGain);
}

void TapeTypeProcessor::runOversampled (int index,
    HysteresisPair& models,
    std::array<double, 2>& level,
    juce::dsp::AudioBlock<float>& block,
    int numChannels) noexcept
{
    auto& oversampler = *oversamplers[static_cast<size_t> (index)];
    auto upsampled = oversampler.processSamplesUp (block);

    runHysteresis (models, upsampled, numChannels);
    releaseRestartLevel (level, index, upsampled, numChannels);

    oversampler.processSamplesDown (block);

    auto& alignment = alignments[static_cast<size_t> (index)];

    if (alignment.getDelay() == 0)
        return;

    // A view of the block's channels, delayed in place (an AudioBuffer referring to fewer than 32
    // channels allocates nothing).
    float* channels[2] = { block.getChannelPointer (0), numChannels > 1 ? block.getChannelPointer (1) : nullptr };
    juce::AudioBuffer<float> samples (channels, numChannels, static_cast<int> (block.getNumSamples()));
    alignment.process (samples, samples, samples.getNumSamples());
}

void TapeTypeProcessor::crossFadeFactors (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    // Both factors run on the same input; the block is never longer than prepared, so the
    // buffer keeps its allocation.
    fadeBuffer.setSize (numChannels, numSamples, false, false, true);

    for (int ch = 0; ch < numChannels; ++ch)
        fadeBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);

    // The level a restart leaves is let go alike on both paths.
    auto outgoingLevel = restartLevel;
    juce::dsp::AudioBlock<float> incomingBlock (buffer.getArrayOfWritePointers(), static_cast<size_t> (numChannels), static_cast<size_t> (numSamples));
    juce::dsp::AudioBlock<float> outgoingBlock (fadeBuffer.getArrayOfWritePointers(), static_cast<size_t> (numChannels), static_cast<size_t> (numSamples));
    runOversampled (activeIndex, hysteresis, restartLevel, incomingBlock, numChannels);
    runOversampled (outgoingIndex, outgoingHysteresis, outgoingLevel, outgoingBlock, numChannels);

    mixRaisedCosineFade (buffer, fadeBuffer, numChannels, numSamples, fadePosition, fadeLength);

    fadePosition += numSamples;

    if (fadePosition >= fadeLength)
        outgoingIndex = -1;
}

void TapeTypeProcessor::releaseRestartLevel (std::array<double, 2>& level,
    int index,
    juce::dsp::AudioBlock<float>& block,
    int numChannels) const noexcept
{
    // 0.1 s time constant at the hysteresis rate.
    const auto decay = std::exp (-1.0 / (0.1 * static_cast<double> (hostSampleRate) * static_cast<double> (1 << index)));

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& channelLevel = level[static_cast<size_t> (ch)];

        if (channelLevel == 0.0)
            continue;

        auto* samples = block.getChannelPointer (static_cast<size_t> (ch));

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            samples[i] = static_cast<float> (static_cast<double> (samples[i]) - channelLevel);
            channelLevel *= decay;
        }

        if (std::abs (channelLevel) < 1.0e-9)
            channelLevel = 0.0;
    }
}

void TapeTypeProcessor::runHysteresis (HysteresisPair& models, juce::dsp::AudioBlock<float>& block, int numChannels) noexcept
{
    const auto numSamples = block.getNumSamples();

    if (numChannels == 2)
    {
        HysteresisProcessing::processPair (models[0], models[1], block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
        return;
    }

    models[0].processBlock (block.getChannelPointer (0), numSamples);
}
