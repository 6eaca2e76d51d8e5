// SPDX-License-Identifier: GPL-3.0-or-later
#include "machines/TapeProcessor.h"

#include "machines/RaisedCosineFade.h"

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
        machine->setOversampling (renderingOffline ? offlineOversamplingIndex : playingOversamplingIndex);
        machine->setAlternativeOversampling (renderingOffline ? playingOversamplingIndex : offlineOversamplingIndex);
        machine->prepare (sampleRate, maximumBlockSize);
    }

    previousIndex = selectedIndex;
    incomingIndex = -1;
    fadePosition = 0;
    fadeLength = juce::jmax (1, juce::roundToInt (switchFadeSeconds * sampleRate));
    warmUpLength = juce::roundToInt (switchWarmUpSeconds * sampleRate);
    ranLastBlock = 0;
    switchBuffer.setSize (2, maximumBlockSize);

    dcBlocker.prepare (sampleRate);
}

void TapeProcessor::setOversamplingIndices (int playingIndex, int offlineIndex)
{
    jassert (juce::isPositiveAndBelow (playingIndex, 5) && juce::isPositiveAndBelow (offlineIndex, 5));
    playingOversamplingIndex = juce::jlimit (0, 4, playingIndex);
    offlineOversamplingIndex = juce::jlimit (0, 4, offlineIndex);
}

void TapeProcessor::applyBlockSettings() noexcept
{
    const auto index = renderingOffline ? offlineOversamplingIndex : playingOversamplingIndex;

    for (auto* machine : machineTable)
        machine->setOversampling (index);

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

int TapeProcessor::getLatencySamples() const noexcept
{
    // Every machine oversamples through the same filter design, so any one of them tells.
    return machines[0].getOversamplingLatency();
}

bool TapeProcessor::areImpulseResponsesLoaded() const
{
    for (const auto* machine : machineTable)
        if (! machine->isImpulseResponseLoaded())
            return false;

    return true;
}

void TapeProcessor::idle() noexcept
{
    ranLastBlock = 0;
}

void TapeProcessor::runMachine (int index, juce::AudioBuffer<float>& buffer, unsigned int& ranNow) noexcept
{
    const auto bit = 1u << static_cast<unsigned int> (index);
    auto& machine = *machineTable[static_cast<size_t> (index)];

    if ((ranLastBlock & bit) == 0)
        machine.reset();

    machine.process (buffer);
    ranNow |= bit;
}

void TapeProcessor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();

    if (ranLastBlock == 0)
    {
        // The section starts again after standing still: nothing of the old machines' sound is
        // left to fade from, so the selected machine starts on its own, from silence.
        previousIndex = selectedIndex;
        incomingIndex = -1;
        dcBlocker.reset();
    }
    else if (isFading() && selectedIndex == previousIndex)
    {
        // Back to the machine that was fading out. Still warming up, the other one was never
        // heard and simply stops; otherwise both are running, and the fade turns round from the
        // mix reached so far (the curve is symmetric).
        if (fadePosition <= 0)
        {
            incomingIndex = -1;
        }
        else
        {
            std::swap (previousIndex, incomingIndex);
            fadePosition = fadeLength - fadePosition;
        }
    }
    else if (! isFading() && selectedIndex != previousIndex)
    {
        incomingIndex = selectedIndex;
        fadePosition = -warmUpLength;
    }

    // A selection of a third machine during a fade waits for the fade to end: only two machines
    // ever run, and the gains never jump.
    unsigned int ranNow = 0;

    if (! isFading())
    {
        runMachine (previousIndex, buffer, ranNow);
    }
    else
    {
        // The allocation made at prepare is reused: the block is never longer than prepared.
        switchBuffer.setSize (numChannels, numSamples, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
            switchBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);

        runMachine (incomingIndex, buffer, ranNow);
        runMachine (previousIndex, switchBuffer, ranNow);

        mixRaisedCosineFade (buffer, switchBuffer, numChannels, numSamples, fadePosition, fadeLength);

        fadePosition += numSamples;

        if (fadePosition >= fadeLength)
        {
            previousIndex = incomingIndex;
            incomingIndex = -1;
        }
    }

    ranLastBlock = ranNow;

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(),
        static_cast<size_t> (numChannels),
        static_cast<size_t> (numSamples));
    dcBlocker.process (block);
}
