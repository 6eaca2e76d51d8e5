// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/MeterComponent.h"

#include "editor/EmbeddedArtwork.h"

#include <EditorAssets.h>

namespace
{
    // Polling every 33 ms checks each level about 30 times a second.
    constexpr int repaintIntervalMs = 33;
    // Both strips share this fixed rectangle, so they overlap exactly whatever size the meter is
    // given.
    const juce::Rectangle<int> stripBounds { 0, 0, 156, 274 };
} // namespace

// Delegates to the four-argument constructor, so the compiled-in pictures go through the same
// setup as supplied ones.
MeterComponent::MeterComponent (RuvidedorAudioProcessor::Level& levelA, RuvidedorAudioProcessor::Level& levelB)
    : MeterComponent (levelA,
        levelB,
        EmbeddedArtwork::picture (EditorAssets::meterBarStripLeft, EditorAssets::meterBarStripLeftSize),
        EmbeddedArtwork::picture (EditorAssets::meterBarStripRight, EditorAssets::meterBarStripRightSize))
{
}

MeterComponent::MeterComponent (RuvidedorAudioProcessor::Level& levelA,
    RuvidedorAudioProcessor::Level& levelB,
    juce::Image stripA,
    juce::Image stripB)
    : peakStripA (levelA.peak, 1.0f)
    , peakStripB (levelB.peak, 1.0f)
{
    peakStripA.image = std::move (stripA);
    peakStripB.image = std::move (stripB);

    // B is added after A and so lies on top. numFrames is set before the timer starts, so the
    // first poll already uses 15 frames.
    for (auto* strip : { &peakStripA, &peakStripB })
    {
        strip->numFrames = numFrames;
        strip->startTimer (repaintIntervalMs);
        addAndMakeVisible (*strip);
    }
}

MeterComponent::~MeterComponent() = default;

void MeterComponent::resized()
{
    peakStripA.setBounds (stripBounds);
    peakStripB.setBounds (stripBounds);
}
