// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the editor window: construction plus its first full paint at the default 957 x 761.
//   BM_EditorColdOpen:   every picture decoded afresh (JUCE's image cache emptied first), as the
//                        first opening in a host's session.
//   BM_EditorWarmReopen: reopened while the decoded pictures are still cached, as when the user
//                        closes and opens the window again.
//   BM_EditorMemory:     the resident memory the open editor adds to the process ("rss_added_MB"),
//                        pictures decoded afresh.
// The settings file is a temporary one, so running this never touches the user's settings.
#include "editor/RuvidedorAudioProcessorEditor.h"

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

    /** Opens an editor, paints it once and closes it again. */
    struct EditorOpening
    {
        explicit EditorOpening (RuvidedorAudioProcessor& processor, const juce::File& settings)
            : editor (processor, settings)
        {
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
            juce::ImageCache::releaseUnusedImages();
            state.ResumeTiming();

            EditorOpening opening (fixture.processor, fixture.settings);
            benchmark::DoNotOptimize (opening.picture.getWidth());
        }
    }

    void BM_EditorWarmReopen (benchmark::State& state)
    {
        Fixture fixture;
        EditorOpening { fixture.processor, fixture.settings };

        for (auto _ : state)
        {
            EditorOpening opening (fixture.processor, fixture.settings);
            benchmark::DoNotOptimize (opening.picture.getWidth());
        }
    }

    void BM_EditorMemory (benchmark::State& state)
    {
        Fixture fixture;
        double added = 0.0;

        for (auto _ : state)
        {
            juce::ImageCache::releaseUnusedImages();
            const auto before = residentBytes();
            EditorOpening opening (fixture.processor, fixture.settings);
            added = residentBytes() - before;
        }

        state.counters["rss_added_MB"] = added / (1024.0 * 1024.0);
    }
} // namespace

BENCHMARK (BM_EditorColdOpen)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_EditorWarmReopen)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_EditorMemory)->Unit (benchmark::kMillisecond)->Iterations (1);
