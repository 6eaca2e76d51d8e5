// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the editor window: construction plus its first full paint, at the default 957 x 761
// (argument 0) and at the largest size, 1914 x 1522 (argument 1).
//   BM_EditorColdOpen:   every picture decoded and scaled afresh (the picture caches emptied
//                        first), as the first opening in a host's session; its CPU time counts
//                        the worker threads that decode pictures too.
//   BM_EditorWarmReopen: reopened while the scaled pictures are still cached, as when the user
//                        closes and opens the window again.
//   BM_EditorMemory:     the resident memory the open editor adds to the process ("rss_added_MB"),
//                        pictures decoded and scaled afresh.
// Targets: cold open 300 ms, warm open 50 ms, memory 80 MB at 957 x 761 and 250 MB at the
// largest size.
// The settings file is a temporary one, so running this never touches the user's settings.
#include "editor/FilmStripLookAndFeel.h"
#include "editor/PanelPlacement.h"
#include "editor/RuvidedorAudioProcessorEditor.h"
#include "editor/ScaledPictureCache.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace juce
{
    // Defined by juce_events on every platform but not declared in its headers.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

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

    /** Opens an editor at the size its settings remember, paints it once and closes it again. */
    struct EditorOpening
    {
        EditorOpening (RuvidedorAudioProcessor& processor, const juce::File& settings)
            : editor (processor, settings)
        {
            picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        }

        RuvidedorAudioProcessorEditor editor;
        juce::Image picture;
    };

    /** An editor that opens at the size of argument 0 (default) or 1 (largest): the size is
        remembered in its settings, as when the user left it there. */
    struct Fixture
    {
        explicit Fixture (int64_t size)
        {
            settings.getParentDirectory().createDirectory();
            EditorSettings (settings).setSizeRatio (size != 0 ? 1.0 : 0.5);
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
        Fixture fixture (state.range (0));

        for (auto _ : state)
        {
            state.PauseTiming();
            emptyPictureCaches();
            state.ResumeTiming();

            EditorOpening opening (fixture.processor, fixture.settings);
            benchmark::DoNotOptimize (opening.picture.getWidth());
        }
    }

    void BM_EditorWarmReopen (benchmark::State& state)
    {
        Fixture fixture (state.range (0));
        EditorOpening { fixture.processor, fixture.settings };

        for (auto _ : state)
        {
            EditorOpening opening (fixture.processor, fixture.settings);
            benchmark::DoNotOptimize (opening.picture.getWidth());
        }
    }

    void BM_EditorMemory (benchmark::State& state)
    {
        Fixture fixture (state.range (0));
        double added = 0.0;

        for (auto _ : state)
        {
            emptyPictureCaches();
            const auto before = residentBytes();
            EditorOpening opening (fixture.processor, fixture.settings);
            added = residentBytes() - before;
        }

        state.counters["rss_added_MB"] = added / (1024.0 * 1024.0);
    }

    /** True once every film strip of `editor` has frames of its size at `scale`. */
    bool stripsScaledTo (RuvidedorAudioProcessorEditor& editor, float scale)
    {
        for (const auto& row : ControlTable::controls())
        {
            auto* control = editor.findControl (row.name);
            auto* look = control != nullptr ? dynamic_cast<FilmStripLookAndFeel*> (&control->getLookAndFeel()) : nullptr;

            if (look == nullptr)
                continue;

            // A strip's frames are as wide as its control (some a row or two shorter).
            if (look->getScaledStrip().frameSize.x != juce::roundToInt (static_cast<float> (row.bounds.getWidth()) * scale))
                return false;
        }

        return true;
    }

    // A window at the default size made as large as it goes: once the resize has settled the
    // pictures are made again for the new size. "longest_message_ms" is the longest the message
    // thread was busy with any one message meanwhile (a stall the user sees as a frozen window),
    // "rebuilt_ms" the time from the resize until every strip was made at the new size.
    void BM_EditorResizeStall (benchmark::State& state)
    {
        Fixture fixture (0);
        double longest = 0.0, rebuilt = 0.0;

        for (auto _ : state)
        {
            // The last round's window remembered the largest size; open at the default again.
            EditorSettings (fixture.settings).setSizeRatio (0.5);
            emptyPictureCaches();
            EditorOpening opening (fixture.processor, fixture.settings);
            auto& editor = opening.editor;

            const auto started = juce::Time::getMillisecondCounterHiRes();
            editor.setSize (ControlTable::baseWidth, ControlTable::baseHeight);
            editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

            while (! stripsScaledTo (editor, 1.0f) && juce::Time::getMillisecondCounterHiRes() - started < 20000.0)
            {
                const auto before = juce::Time::getMillisecondCounterHiRes();

                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    juce::Thread::sleep (1);
                else
                    longest = std::max (longest, juce::Time::getMillisecondCounterHiRes() - before);
            }

            rebuilt = juce::Time::getMillisecondCounterHiRes() - started;
        }

        state.counters["longest_message_ms"] = longest;
        state.counters["rebuilt_ms"] = rebuilt;
    }

} // namespace

// Pictures are made on worker threads too: the CPU time is the whole process's.
BENCHMARK (BM_EditorColdOpen)->Unit (benchmark::kMillisecond)->Iterations (5)->Arg (0)->Arg (1)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK (BM_EditorWarmReopen)->Unit (benchmark::kMillisecond)->Iterations (20)->Arg (0)->Arg (1);
BENCHMARK (BM_EditorResizeStall)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_EditorMemory)->Unit (benchmark::kMillisecond)->Iterations (1)->Arg (0)->Arg (1);
