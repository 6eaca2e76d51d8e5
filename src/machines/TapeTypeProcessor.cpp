// SPDX-License-Identifier: GPL-3.0-or-later
#include "machines/TapeTypeProcessor.h"

#include "ImpulseResponses.h"
#include "machines/ImpulseResponseLoader.h"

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

    // Only the oversampler of the requested factor is built and sized: the others would hold
    // buffers for every factor in all twelve machines. A factor asked for later takes effect
    // with the next prepare.
    const auto index = static_cast<size_t> (oversamplingIndex);

    for (size_t i = 0; i < oversamplers.size(); ++i)
        if (i != index)
            oversamplers[i].reset();

    if (oversamplers[index] == nullptr)
        oversamplers[index] = std::make_unique<TwoChannelOversampler> (oversamplingIndex);

    oversamplers[index]->initProcessing (maximumBlockSize);
    preparedOversamplingIndex = oversamplingIndex;
    oversamplingFactor = 1 << oversamplingIndex;
    appliedOversamplingIndex = oversamplingIndex;

    for (auto& model : hysteresis)
        model.setSampleRate (static_cast<double> (oversamplingFactor) * sampleRate);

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

void TapeTypeProcessor::setOversampling (int index) noexcept
{
    oversamplingIndex = index;

    // Only the prepared oversampler has its buffers; building another here would allocate on
    // the audio thread, so the prepared one stays in use until the next prepare.
    if (index != preparedOversamplingIndex || index == appliedOversamplingIndex)
        return;

    oversamplingFactor = 1 << index;
    appliedOversamplingIndex = index;

    // The rate is formed in single precision, as the host rate itself is kept.
    const auto modelRate = static_cast<double> (hostSampleRate * static_cast<float> (oversamplingFactor));

    for (auto& model : hysteresis)
        model.setSampleRate (modelRate);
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

    lowShelf.reset();
    convolution.reset();

    for (size_t ch = 0; ch < restartLevel.size(); ++ch)
        restartLevel[ch] = hysteresis[ch].getLastMagnetisation();
}

int TapeTypeProcessor::getOversamplingLatency() const noexcept
{
    const auto& oversampler = oversamplers[static_cast<size_t> (preparedOversamplingIndex)];
    return oversampler != nullptr ? juce::roundToInt (oversampler->getLatencyInSamples()) : 0;
}

void TapeTypeProcessor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);

    buffer.applyGain (inputGain);

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(),
        static_cast<size_t> (numChannels),
        static_cast<size_t> (buffer.getNumSamples()));
    auto& oversampler = *oversamplers[static_cast<size_t> (preparedOversamplingIndex)];
    auto upsampled = oversampler.processSamplesUp (block);

    runHysteresis (upsampled, numChannels);
    releaseRestartLevel (upsampled, numChannels);

    oversampler.processSamplesDown (block);

    lowShelf.process (buffer.getArrayOfWritePointers(), numChannels, buffer.getNumSamples());
    convolution.process (block);

    buffer.applyGain (outputGain);
}

void TapeTypeProcessor::releaseRestartLevel (juce::dsp::AudioBlock<float>& block, int numChannels) noexcept
{
    // 0.1 s time constant at the hysteresis rate.
    const auto decay = std::exp (-1.0 / (0.1 * static_cast<double> (hostSampleRate) * static_cast<double> (oversamplingFactor)));

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& level = restartLevel[static_cast<size_t> (ch)];

        if (level == 0.0)
            continue;

        auto* samples = block.getChannelPointer (static_cast<size_t> (ch));

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            samples[i] = static_cast<float> (static_cast<double> (samples[i]) - level);
            level *= decay;
        }

        if (std::abs (level) < 1.0e-9)
            level = 0.0;
    }
}

void TapeTypeProcessor::runHysteresis (juce::dsp::AudioBlock<float>& block, int numChannels) noexcept
{
    const auto numSamples = block.getNumSamples();

    if (numChannels == 2)
    {
        HysteresisProcessing::processPair (hysteresis[0], hysteresis[1], block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
        return;
    }

    hysteresis[0].processBlock (block.getChannelPointer (0), numSamples);
}
