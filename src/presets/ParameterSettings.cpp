// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/ParameterSettings.h"

#include <cmath>

namespace
{
    // Switches are told apart by type alone: any other ranged parameter, a choice included, is
    // read as a number.
    bool isSwitch (const juce::RangedAudioParameter& parameter)
    {
        return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
    }

    /** True for a plain decimal number (sign, digits, point, exponent) and nothing else, so that
        "12dB", "nan" or an empty text never pass as a value. */
    bool isNumber (const juce::String& text)
    {
        if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE") || ! text.containsAnyOf ("0123456789"))
            return false;

        auto rest = text.getCharPointer();
        // readDoubleValue moves the pointer past the number it reads, so the text passes only when
        // nothing is left after it: "1-2" reads 1 and leaves "-2", so it fails.
        juce::CharacterFunctions::readDoubleValue (rest);
        return rest.isEmpty();
    }

    /** The parameter's unit for people: its label is its ID, so the unit is kept here. */
    juce::String unitOf (const juce::String& id)
    {
        // An ID not in this table gets an empty unit.
        static const std::pair<const char*, const char*> units[] = {
            { "sampleRatioKnob", "Hz" },
            { "bitrateKnob", "bits" },
            { "shiftKnob", "kHz" },
            { "lpfKnob", "Hz" },
            { "hpfKnob", "Hz" },
            { "mixGainKnob", "%" },
            { "inputGainKnob", "dB" },
            { "outputGainKnob", "dB" },
        };

        for (const auto& [parameterId, unit] : units)
            if (id == parameterId)
                return unit;

        return {};
    }
} // namespace

juce::String ParameterSettings::describeRange (const juce::RangedAudioParameter& parameter)
{
    if (isSwitch (parameter))
        return "on/off";

    // The bounds are the parameter's own text at normalised 0 and 1, so a reversed range shows the
    // larger value first.
    return parameter.getText (0.0f, 64) + ".." + parameter.getText (1.0f, 64);
}

juce::String ParameterSettings::parse (juce::AudioProcessorValueTreeState& state, const juce::String& id, const juce::String& text, Value& result)
{
    auto* parameter = state.getParameter (id);

    if (parameter == nullptr)
        return "unknown parameter \"" + id + "\" (--list-params lists them)";

    const auto typed = text.trim();

    if (isSwitch (*parameter))
    {
        // Switch words are trimmed and matched ignoring case, so " ON " is accepted.
        const auto word = typed.toLowerCase();

        if (word == "on" || word == "true" || word == "1")
            result = { parameter, 1.0f };
        else if (word == "off" || word == "false" || word == "0")
            result = { parameter, 0.0f };
        else
            return id + " is a switch: on, off, true, false, 1 or 0";

        return {};
    }

    // The bounds come from the parameter's own text, so the check speaks the same units as the
    // value (the sample ratio in Hz at the current rate).
    const auto lower = parameter->getText (0.0f, 64).getDoubleValue();
    const auto upper = parameter->getText (1.0f, 64).getDoubleValue();
    // A millionth of the span lets a typed edge through despite rounding in the printed bounds:
    // for 20..20000 the tolerance is 0.01998, so 20000.01 is accepted.
    const auto tolerance = 1.0e-6 * std::abs (upper - lower);

    // Checked first because getDoubleValue alone would read "12dB" as 12.
    if (! isNumber (typed))
        return id + " takes a number in " + describeRange (*parameter);

    const auto number = typed.getDoubleValue();

    if (! std::isfinite (number) || number < juce::jmin (lower, upper) - tolerance || number > juce::jmax (lower, upper) + tolerance)
        return "value " + typed + " is outside its range " + describeRange (*parameter);

    // The normalised value comes from the parameter's own text conversion and is clamped, since
    // the tolerance can let a value just past an edge through.
    result = { parameter, juce::jlimit (0.0f, 1.0f, parameter->getValueForText (typed)) };
    return {};
}

juce::String ParameterSettings::parseAssignment (juce::AudioProcessorValueTreeState& state, const juce::String& assignment, Value& result)
{
    if (! assignment.containsChar ('='))
        return "\"" + assignment + "\" is not id=value";

    // The ID is the text before the first "=", and the value is everything after it, so "a=b=c"
    // gives the value "b=c", which then fails as a number.
    return parse (state,
        assignment.upToFirstOccurrenceOf ("=", false, false).trim(),
        assignment.fromFirstOccurrenceOf ("=", false, false),
        result);
}

void ParameterSettings::apply (const Value& value)
{
    jassert (value.parameter != nullptr);
    value.parameter->setValueNotifyingHost (value.normalised);
}

const juce::StringArray& ParameterSettings::machineButtonIds()
{
    static const juce::StringArray ids { "typeAbutton", "typeBbutton", "typeCbutton", "typeDbutton", "typeEbutton", "typeFbutton" };
    return ids;
}

juce::String ParameterSettings::parseMachine (juce::AudioProcessorValueTreeState& state, const juce::String& letter, juce::Array<Value>& result)
{
    const auto upper = letter.trim().toUpperCase();
    // Only a single letter gives an index: "c" gives 2, and longer text gives -1, which is
    // refused.
    const auto index = upper.length() == 1 ? static_cast<int> (upper[0] - 'A') : -1;

    if (! juce::isPositiveAndBelow (index, machineButtonIds().size()))
        return "machine \"" + letter + "\" is not one of A, B, C, D, E, F";

    // Cleared only once the letter is valid; if a later parse fails, result keeps the values added
    // before it.
    result.clear();

    for (int i = 0; i < machineButtonIds().size(); ++i)
    {
        Value value;
        // Each button goes through parse like typed text, so a button ID missing from the state is
        // reported as an unknown parameter.
        const auto problem = parse (state, machineButtonIds()[i], i == index ? "on" : "off", value);

        if (problem.isNotEmpty())
            return problem;

        result.add (value);
    }

    return {};
}

juce::StringArray ParameterSettings::describeParameters (const juce::AudioProcessor& processor)
{
    juce::StringArray lines;
    lines.add (juce::String ("ID").paddedRight (' ', 16) + juce::String ("Name").paddedRight (' ', 20)
               + juce::String ("Range").paddedRight (' ', 16) + juce::String ("Default").paddedRight (' ', 10) + "Unit");

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        // Parameters that are not ranged are left out of the table.
        if (ranged == nullptr)
            continue;

        const auto id = ranged->getParameterID();
        // A switch's default is shown as on when it is at least 0.5; other defaults use the
        // parameter's own text.
        const auto defaultText = isSwitch (*ranged) ? (ranged->getDefaultValue() >= 0.5f ? "on" : "off")
                                                    : ranged->getText (ranged->getDefaultValue(), 64);

        // trimEnd drops the padding left behind when the unit is empty.
        lines.add ((id.paddedRight (' ', 16) + ranged->getName (64).paddedRight (' ', 20)
                    + describeRange (*ranged).paddedRight (' ', 16) + defaultText.paddedRight (' ', 10) + unitOf (id))
                       .trimEnd());
    }

    return lines;
}
