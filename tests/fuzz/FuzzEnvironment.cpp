// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzEnvironment.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fuzzing
{
    namespace
    {
        // File-scope so that removeHome, run at exit, can reach the directory initialise created.
        juce::File temporaryHome;

        void removeHome()
        {
            temporaryHome.deleteRecursively();
        }
    } // namespace

    void initialise()
    {
        // An unused name is chosen, so a directory left over from another run is not reused.
        temporaryHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("vantrel3-fuzz-home", "", false);
        temporaryHome.createDirectory();
        // HOME is replaced before JUCE is initialised and before any fixture is built, so paths
        // JUCE resolves from it land inside the temporary directory; the XDG variables are cleared
        // so they cannot point outside it.
        setenv ("HOME", temporaryHome.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_DOCUMENTS_DIR");
        // Registered once the directory exists, so the exit handler removes it with everything
        // written there.
        std::atexit (removeHome);

        // Lives until the process exits (see fixture()).
        static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (initialiser);
    }

    void fail (const char* what)
    {
        std::fprintf (stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }

    void requireFiniteBlock (RuvidedorAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::Random& random, const char* where)
    {
        // Every channel is filled with uniform noise between -0.5 and 0.5 before processing.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        requireFinite (buffer, where);
    }

    void requireFinite (const juce::AudioBuffer<float>& buffer, const char* where)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    fail (where);
    }

    void requireSaneParameters (RuvidedorAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

            // Parameters without a range have nothing to check against and are skipped.
            if (ranged == nullptr)
                continue;

            // The raw value is the denormalised one the signal chain reads, so it is compared with
            // the range's own start and end.
            const auto raw = processor.parameters->getRawParameterValue (ranged->getParameterID())->load();
            const auto& range = ranged->getNormalisableRange();

            // NaN and infinities fail isfinite; for a range of 0 to 1, a raw value of 1.5 also
            // fails.
            if (! std::isfinite (raw) || raw < range.start || raw > range.end)
                fail ("a parameter's raw value is not finite or outside its range");
        }
    }

    juce::MemoryBlock stateOf (RuvidedorAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        // Returns a fresh block filled with the current state bytes.
        processor.getStateInformation (block);
        return block;
    }
} // namespace fuzzing
