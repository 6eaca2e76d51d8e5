// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/QualityMenu.h"

namespace
{
    using Quality = RuvidedorAudioProcessor::Quality;

    /** The machine section's cost grows with its rate: the hysteresis model runs once per
        oversampled sample. Shown relative to 2x, as designed. */
    juce::String entryText (int factor)
    {
        // 2x is the baseline the other costs are measured against.
        if (factor == 2)
            return "2x (least CPU)";

        // Cost is given relative to 2x, so the factor is halved: 8 gives "8x (about 4x the CPU)";
        // every listed factor is even, so nothing is lost.
        return juce::String (factor) + "x (about " + juce::String (factor / 2) + "x the CPU)";
    }
} // namespace

juce::PopupMenu QualityMenu::build (Quality current, std::function<void (Quality)> choose)
{
    juce::PopupMenu menu;

    // `field` points at the Quality member a section edits, so one lambda builds both sections.
    const auto addSection = [&] (const juce::String& title, std::initializer_list<int> factors, int Quality::*field)
    {
        menu.addSectionHeader (title);

        for (const auto factor : factors)
        {
            // Only that member changes: with playing 4 and offline 8, offline "16x" yields playing
            // 4, offline 16.
            auto chosen = current;
            chosen.*field = factor;

            juce::PopupMenu::Item item (entryText (factor));
            item.setTicked (current.*field == factor);
            // Captured by value, as the action runs after build has returned.
            item.setAction ([choose, chosen]
                { choose (chosen); });
            menu.addItem (std::move (item));
        }
    };

    addSection ("Oversampling while playing", { 2, 4 }, &Quality::playing);
    addSection ("Oversampling when rendering offline", { 2, 4, 8, 16 }, &Quality::offline);
    return menu;
}

void QualityMenu::show (juce::Component& target, RuvidedorAudioProcessor& processor, EditorSettings& settings)
{
    const auto choose = [&processor, &settings] (Quality quality)
    {
        // The processor is told first, then the choice is written to the settings.
        processor.setQuality (quality);
        settings.setQuality (quality.playing, quality.offline);
    };

    build (processor.getQuality(), choose).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withMousePosition());
}
