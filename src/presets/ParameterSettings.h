// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Parameter values set from text, as a user types them on a command line or in the factory
    preset table: "id=value" in the parameter's own units and through the parameter's own text
    conversion (the sample ratio in Hz, for example), with on/off/true/false/1/0 for switches.
    Nothing is clamped: a value outside the parameter's range is refused with the range named.

    Message thread (or any one thread that alone touches the processor).
*/
namespace ParameterSettings
{
    /** A value read from text and ready to be set. */
    struct Value
    {
        juce::RangedAudioParameter* parameter = nullptr;

        /** The parameter's normalised value (0..1). */
        float normalised = 0.0f;
    };

    /** Reads text as a value of the parameter with this ID. On success returns an empty string and
        fills result; otherwise returns why not (unknown ID, not a number, out of range with the
        range, not a switch word). The sample ratio's range follows the processor's current rate. */
    juce::String parse (juce::AudioProcessorValueTreeState& state, const juce::String& id, const juce::String& text, Value& result);

    /** Splits "id=value" and parses it; returns an empty string or why not. */
    juce::String parseAssignment (juce::AudioProcessorValueTreeState& state, const juce::String& assignment, Value& result);

    /** Sets a parsed value, telling the host as an edit would. */
    void apply (const Value& value);

    /** The six machine button IDs, A to F. */
    const juce::StringArray& machineButtonIds();

    /** Values that switch machine letter's button (A..F, either case) on and the other five off.
        Returns an empty string or why not. */
    juce::String parseMachine (juce::AudioProcessorValueTreeState& state, const juce::String& letter, juce::Array<Value>& result);

    /** The valid range of a parameter as text, in its own units: "4..24", "2000..48000",
        "on/off". */
    juce::String describeRange (const juce::RangedAudioParameter& parameter);

    /** One line per parameter, in host order: ID, name, range, default and unit, in columns. */
    juce::StringArray describeParameters (const juce::AudioProcessor& processor);
} // namespace ParameterSettings
