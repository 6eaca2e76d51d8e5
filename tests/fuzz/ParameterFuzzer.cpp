// SPDX-License-Identifier: GPL-3.0-or-later
// Random parameter settings and random audio in random block lengths (including blocks longer
// than prepared), in mono and stereo. The output must stay finite whatever the input asks for.
#include "FuzzEnvironment.h"
#include "helpers/ProcessorHelpers.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace
{
    constexpr int preparedBlock = 256;

    struct Fixture
    {
        Fixture()
        {
            testhelpers::prepare (mono, 48000.0, preparedBlock, 1);
            testhelpers::prepare (stereo, 48000.0, preparedBlock, 2);
            defaults = fuzzing::stateOf (stereo);
        }

        RuvidedorAudioProcessor mono, stereo;
        juce::MemoryBlock defaults;
        juce::AudioBuffer<float> buffer { 2, preparedBlock * 3 };
    };
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& fixture = fuzzing::fixture<Fixture>();
    FuzzedDataProvider input (data, size);
    auto& processor = input.ConsumeBool() ? fixture.stereo : fixture.mono;
    const auto numChannels = processor.getTotalNumOutputChannels();
    const auto& parameters = processor.getParameters();

    processor.setStateInformation (fixture.defaults.getData(), static_cast<int> (fixture.defaults.getSize()));

    while (input.remaining_bytes() > 0)
    {
        // A few parameter changes: mostly anywhere in the range, sometimes exactly at its ends.
        for (auto n = input.ConsumeIntegralInRange (0, 4); --n >= 0;)
        {
            auto* parameter = parameters[input.ConsumeIntegralInRange (0, parameters.size() - 1)];

            switch (input.ConsumeIntegralInRange (0, 3))
            {
                case 0:
                    parameter->setValueNotifyingHost (0.0f);
                    break;
                case 1:
                    parameter->setValueNotifyingHost (1.0f);
                    break;
                default:
                    parameter->setValueNotifyingHost (input.ConsumeProbability<float>());
                    break;
            }
        }

        // Then a block of audio up to +12 dBFS, up to three times the prepared length.
        const auto length = input.ConsumeIntegralInRange (0, fixture.buffer.getNumSamples());
        const auto scale = 4.0f / 32768.0f;
        juce::AudioBuffer<float> block (fixture.buffer.getArrayOfWritePointers(), numChannels, 0, length);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < length; ++i)
                block.setSample (ch, i, static_cast<float> (input.ConsumeIntegral<std::int16_t>()) * scale);

        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
        fuzzing::requireFinite (block, "non-finite output");
    }

    return 0;
}
