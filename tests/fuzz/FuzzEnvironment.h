// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>

/** libFuzzer's entry point, defined by each fuzz target. */
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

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
        // Never destroyed: libFuzzer leaves through exit(), and tearing JUCE down from the exit
        // handlers frees its shutdown list twice. Both stay reachable, so no leak is reported.
        static const bool ready = (initialise(), true);
        juce::ignoreUnused (ready);
        static auto* instance = new Fixture();
        return *instance;
    }

    /** Prints `what` and aborts, so that libFuzzer records the input as a crash. */
    [[noreturn]] void fail (const char* what);

    /** Fails unless every sample of `buffer` is a finite number. */
    void requireFinite (const juce::AudioBuffer<float>& buffer, const char* where);

    /** Fails unless every parameter's raw value, the one the signal chain reads, is finite and
        inside the parameter's range. */
    void requireSaneParameters (RuvidedorAudioProcessor& processor);

    /** Processes one block of fresh noise and fails unless the output is finite. */
    void requireFiniteBlock (RuvidedorAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::Random& random, const char* where);

    /** The processor's state bytes. */
    juce::MemoryBlock stateOf (RuvidedorAudioProcessor& processor);
} // namespace fuzzing
