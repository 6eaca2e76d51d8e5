#include "machines/TapeProcessor.h"

TapeProcessor::TapeProcessor()
    : machines { {
        { TapeType::type0, TapeSpeed::speed0 },
        { TapeType::type1, TapeSpeed::speed0 },
        { TapeType::type2, TapeSpeed::speed0 },
        { TapeType::type3, TapeSpeed::speed0 },
        { TapeType::type4, TapeSpeed::speed0 },
        { TapeType::type5, TapeSpeed::speed0 },
        { TapeType::type0, TapeSpeed::speed1 },
        { TapeType::type1, TapeSpeed::speed1 },
        { TapeType::type2, TapeSpeed::speed1 },
        { TapeType::type3, TapeSpeed::speed1 },
        { TapeType::type4, TapeSpeed::speed1 },
        { TapeType::type5, TapeSpeed::speed1 },
    } }
{
    for (size_t i = 0; i < machines.size(); ++i)
        machineTable[i] = &machines[i];
}

void TapeProcessor::prepare (double sampleRate, int maximumBlockSize)
{
    for (auto* machine : machineTable)
    {
        machine->setOversampling (oversamplingIndex);
        machine->prepare (sampleRate, maximumBlockSize);
    }

    previousIndex = selectedIndex;
    switchBuffer.setSize (2, maximumBlockSize);

    dcBlocker.prepare (sampleRate);
}

void TapeProcessor::setOversamplingIndex (int index)
{
    jassert (juce::isPositiveAndBelow (index, 5));
    oversamplingIndex = juce::jlimit (0, 4, index);
}

void TapeProcessor::applyBlockSettings() noexcept
{
    for (auto* machine : machineTable)
        machine->setOversampling (oversamplingIndex);

    for (auto* machine : machineTable)
        machine->setSolver (4);
}

void TapeProcessor::selectMachine (float a, float b, float c, float d, float e, float f) noexcept
{
    const float buttons[] = { a, b, c, d, e, f };
    constexpr int indices[] = { 0, 6, 1, 7, 2, 8 };

    for (size_t i = 0; i < std::size (buttons); ++i)
        if (buttons[i] != 0.0f)
            selectedIndex = indices[i];
}

bool TapeProcessor::areImpulseResponsesLoaded() const
{
    for (const auto* machine : machineTable)
        if (! machine->isImpulseResponseLoaded())
            return false;

    return true;
}

void TapeProcessor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();

    if (selectedIndex == previousIndex)
    {
        machineTable[static_cast<size_t> (selectedIndex)]->process (buffer);
    }
    else
    {
        // The allocation made at prepare is reused: the block is never longer than prepared.
        switchBuffer.setSize (numChannels, numSamples, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
            switchBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);

        machineTable[static_cast<size_t> (selectedIndex)]->process (buffer);
        machineTable[static_cast<size_t> (previousIndex)]->process (switchBuffer);

        const auto increment = 1.0f / static_cast<float> (numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* incoming = buffer.getWritePointer (ch);
            const auto* outgoing = switchBuffer.getReadPointer (ch);
            auto rising = 0.0f;

            for (int i = 0; i < numSamples; ++i)
            {
                incoming[i] = incoming[i] * rising + outgoing[i] * (1.0f - rising);
                rising += increment;
            }
        }

        previousIndex = selectedIndex;
    }

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(),
        static_cast<size_t> (numChannels),
        static_cast<size_t> (numSamples));
    dcBlocker.process (block);
}
