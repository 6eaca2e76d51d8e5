// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the editor window: construction plus its first full paint, at the default 957 x 761
// (argument 0) and at the largest size, 1914 x 1522 (argument 1).
//   BM_EditorColdOpen:   every picture decoded and scaled afresh (the picture caches emptied
//                        first), as the first opening in a host's session.
//   BM_EditorWarmReopen: reopened while the scaled pictures are still cached, as when the user
//                        closes and opens the window again.
//   BM_EditorMemory:     the resident memory the open editor adds to the process ("rss_added_MB"),
//                        pictures decoded and scaled afresh.
// Targets: cold open 300 ms, warm open 50 ms, memory 80 MB at 957 x 761 and 250 MB at the
// largest size.
// The settings file is a temporary one, so running this never touches the user's settings.
#include "editor/PanelPlacement.h"
#include "editor/RuvidedorAudioProcessorEditor.h"
#include "editor/ScaledPictureCache.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace
{
    /** Resident memory of this process in bytes, from /proc. */
    double residentBytes()
    {
        const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/self/statm").loadFileAsString(), false);
        return fields[1].getDoubleValue() * static_cast<double> (sysconf (_SC_PAGESIZE));
    }

    /** Drops every decoded and scaled picture nobody holds. */
    void emptyPictureCaches()
    {
        juce::ImageCache::releaseUnusedImages();
        ScaledPictureCache::releaseUnused();
    }

    /** Opens an editor at the size of argument 0 (default) or 1 (largest), paints it once and
        closes it again. */
    struct EditorOpening
    {
        EditorOpening (RuvidedorAudioProcessor& processor, const juce::File& settings, int64_t size)
            : editor (processor, settings)
        {
            if (size != 0)
                editor.setSize (ControlTable::baseWidth, ControlTable::baseHeight);

            picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        }

        RuvidedorAudioProcessorEditor editor;
        juce::Image picture;
    };

    struct Fixture
    {
        Fixture()
        {
            settings.getParentDirectory().createDirectory();
        }

        ~Fixture()
        {
            settings.getParentDirectory().deleteRecursively();
        }

        RuvidedorAudioProcessor processor;
        PanelPlacement::ScopedUsableArea anyScreen { std::nullopt };
        const juce::File settings { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                        .getNonexistentChildFile ("vantrel3-bench", "", false)
                                        .getChildFile ("Vantrel3.settings") };
    };

    void BM_EditorColdOpen (benchmark::State& state)
    {
        Fixture fixture;

        for (auto _ : state)
        {
            state.PauseTiming();
            emptyPictureCaches();
            state.ResumeTiming();

            EditorOpening opening (fixture.processor, fixture.settings, state.range (0));
            benchmark::DoNotOptimize (opening.picture.getWidth());
        }
    }

    void BM_EditorWarmReopen (benchmark::State& state)
    {
        Fixture fixture;
        EditorOpening { fixture.processor, fixture.settings, state.range (0) };

        for (auto _ : state)
        {
            EditorOpening opening (fixture.processor, fixture.settings, state.range (0));
            benchmark::DoNotOptimize (opening.picture.getWidth());
        }
    }

    void BM_EditorMemory (benchmark::State& state)
    {
        Fixture fixture;
        double added = 0.0;

        for (auto _ : state)
        {
            emptyPictureCaches();
            const auto before = residentBytes();
            EditorOpening opening (fixture.processor, fixture.settings, state.range (0));
            added = residentBytes() - before;
        }

        state.counters["rss_added_MB"] = added / (1024.0 * 1024.0);
    }
} // namespace

BENCHMARK (BM_EditorColdOpen)->Unit (benchmark::kMillisecond)->Iterations (5)->Arg (0)->Arg (1);
BENCHMARK (BM_EditorWarmReopen)->Unit (benchmark::kMillisecond)->Iterations (20)->Arg (0)->Arg (1);
BENCHMARK (BM_EditorMemory)->Unit (benchmark::kMillisecond)->Iterations (1)->Arg (0)->Arg (1);
