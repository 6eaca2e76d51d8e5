// SPDX-License-Identifier: GPL-3.0-or-later
// The panel's oversampling menu: what it offers, what it ticks, what a choice changes, and the
// remembered choice in the editor's settings file.
#include "editor/EditorSettings.h"
#include "editor/QualityMenu.h"
#include "helpers/ScopedTemporaryHome.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
    using Quality = RuvidedorAudioProcessor::Quality;

    // One flattened menu item: its section header, label, tick state and the callback it would
    // run, copied out so tests can inspect and fire items without showing the menu.
    struct Entry
    {
        juce::String section;
        juce::String text;
        bool ticked;
        std::function<void()> action;
    };

    /** The menu's entries in order, each with the section header above it. */
    std::vector<Entry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<Entry> entries;
        // Holds the latest header text, so items before any header get an empty section.
        juce::String section;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            // Headers are not kept as entries, so indices into the result count only choosable
            // items.
            if (item.isSectionHeader)
                section = item.text;
            else
                entries.push_back ({ section, item.text, item.isTicked, item.action });
        }

        return entries;
    }
} // namespace

TEST (QualityMenu, OffersEachModesFactorsWithTheirCostAndTicksTheCurrentOnes)
{
    const Quality current { 4, 8 };
    const auto entries = entriesOf (QualityMenu::build (current, [] (Quality) {}));

    struct Expected
    {
        const char* sectionStart;
        const char* textStart;
        bool ticked;
    };

    // Playing offers 2x and 4x, and offline offers 2x to 16x, so entries 0-1 are playing and 2-5
    // are offline; the indices in the next test rely on this order.
    const Expected expected[] = {
        { "Oversampling while playing", "2x", false },
        { "Oversampling while playing", "4x", true },
        { "Oversampling when rendering offline", "2x", false },
        { "Oversampling when rendering offline", "4x", false },
        { "Oversampling when rendering offline", "8x", true },
        { "Oversampling when rendering offline", "16x", false },
    };

    ASSERT_EQ (entries.size(), std::size (expected));

    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE (entries[i].text);
        EXPECT_EQ (entries[i].section, expected[i].sectionStart);
        // Labels only need to start with the factor, because they also carry a CPU cost note,
        // checked next.
        EXPECT_TRUE (entries[i].text.startsWith (expected[i].textStart));
        EXPECT_TRUE (entries[i].text.containsIgnoreCase ("CPU"));
        EXPECT_EQ (entries[i].ticked, expected[i].ticked);
    }
}

TEST (QualityMenu, AChoiceChangesOnlyItsOwnMode)
{
    const Quality current { 2, 4 };
    std::optional<Quality> chosen;
    const auto entries = entriesOf (QualityMenu::build (current, [&] (Quality quality)
        { chosen = quality; }));

    struct Case
    {
        size_t entry;
        Quality expected;
    };

    // From {2,4}, entry 1 (playing 4x) gives {4,4} and entry 5 (offline 16x) gives {2,16}; entry 0
    // picks the already-current playing factor and must still report a choice.
    const Case cases[] = { { 1, { 4, 4 } }, { 0, { 2, 4 } }, { 5, { 2, 16 } }, { 2, { 2, 2 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (entries[c.entry].text);
        // Cleared first so each case proves that its own action fired the callback.
        chosen.reset();
        ASSERT_TRUE (entries[c.entry].action != nullptr);
        entries[c.entry].action();
        ASSERT_TRUE (chosen.has_value());
        EXPECT_EQ (*chosen, c.expected);
    }
}

TEST (QualityMenu, TheLastChoiceIsRememberedForNewInstances)
{
    ScopedTemporaryHome home;
    const auto file = home.getDocumentsFolder().getChildFile ("settings.xml");

    {
        EditorSettings settings (file);
        // On a fresh file, each getter returns the default it is passed, here 2 and 4.
        EXPECT_EQ (settings.getPlayingOversampling (2), 2);
        EXPECT_EQ (settings.getOfflineOversampling (4), 4);
        // The block ends right after this, so settings is destroyed before the file is reopened,
        // and the values must already be stored by then.
        settings.setQuality (4, 16);
    }

    // A second instance on the same file must return the stored 4 and 16 instead of the defaults.
    const EditorSettings reopened (file);
    EXPECT_EQ (reopened.getPlayingOversampling (2), 4);
    EXPECT_EQ (reopened.getOfflineOversampling (4), 16);
}
