#pragma once

#include "processor/PluginProcessor.h"

/**
    What every fuzz target shares: a temporary HOME (nothing reaches the real user's documents),
    JUCE initialised once, and the checks that end a run with a report when they fail.
*/
namespace fuzzing
{
    /** Sets up HOME and JUCE. Called once, by fixture(). */
    void initialise();

    /** The fuzz target's fixture, built on first use after the environment is set up; it lives
        until the process exits. Fuzzer thread (which is also JUCE's message thread). */
    template <typename Fixture>
    Fixture& fixture()
    {
        static const bool ready = (initialise(), true);
        juce::ignoreUnused (ready);
        static Fixture instance;
        return instance;
    }

    /** Prints `what` and aborts, so that libFuzzer records the input as a crash. */
    [[noreturn]] void fail (const char* what);

    /** Fails unless every sample of `buffer` is a finite number. */
    void requireFinite (const juce::AudioBuffer<float>& buffer, const char* where);

    /** Fails unless every parameter's raw value, the one the signal chain reads, is finite and
        inside the parameter's range. */
    void requireSaneParameters (RuvidedorAudioProcessor& processor);

    /** The processor's state bytes. */
    juce::MemoryBlock stateOf (RuvidedorAudioProcessor& processor);
} // namespace fuzzing
