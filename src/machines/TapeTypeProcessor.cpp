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

    for (size_t i = 0; i < oversamplers.size(); ++i)
    {
        oversamplers[i] = std::make_unique<juce::dsp::Oversampling<float>> (2,
            i,
            juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
            true,
            false);
        oversamplers[i]->setUsingIntegerLatency (true);
    }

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
    oversamplingFactor = 1 << oversamplingIndex;

    for (auto& oversampler : oversamplers)
        oversampler->initProcessing (static_cast<size_t> (maximumBlockSize));

    appliedOversamplingIndex = oversamplingIndex;

    for (auto& model : hysteresis)
        model.setSampleRate (static_cast<double> (oversamplingFactor) * sampleRate);

    // Decoding and resampling happen here, off the audio thread; a machine without a response
    // of its own convolves with a unit impulse.
    convolution.prepare (loadImpulseResponse (machineType, machineSpeed, sampleRate));
    responseLoaded = true;

    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (maximumBlockSize), 2 };

    *lowShelf.state = *juce::dsp::IIR::Coefficients<float>::makeLowShelf (sampleRate,
        lowShelfFrequency,
        0.70710677f,
        lowShelfGain);
    lowShelf.prepare (spec);
}

void TapeTypeProcessor::setOversampling (int index) noexcept
{
    oversamplingIndex = index;

    if (index == appliedOversamplingIndex)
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

void TapeTypeProcessor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);

    buffer.applyGain (inputGain);

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(),
        static_cast<size_t> (numChannels),
        static_cast<size_t> (buffer.getNumSamples()));
    auto& oversampler = *oversamplers[static_cast<size_t> (oversamplingIndex)];
    auto upsampled = oversampler.processSamplesUp (block);

    runHysteresis (upsampled, numChannels);

    oversampler.processSamplesDown (block);

    const juce::dsp::ProcessContextReplacing<float> context (block);
    lowShelf.process (context);
    convolution.process (block);

    buffer.applyGain (outputGain);
}

void TapeTypeProcessor::runHysteresis (juce::dsp::AudioBlock<float>& block, int numChannels) noexcept
{
    const auto numSamples = block.getNumSamples();

    if (numChannels == 2)
    {
        HysteresisProcessing::processPair (hysteresis[0], hysteresis[1], block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
        return;
    }

    auto& model = hysteresis[0];
    auto* samples = block.getChannelPointer (0);

    for (size_t i = 0; i < numSamples; ++i)
        samples[i] = static_cast<float> (model.process (static_cast<double> (samples[i])));
}
