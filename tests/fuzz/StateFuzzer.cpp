// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes handed to setStateInformation, as a host restoring a damaged project would.
// A blob that is not a value tree must leave the state exactly as it was; any tree that is
// accepted must leave every parameter finite and in range, and the next block must be finite.
#include "FuzzEnvironment.h"
#include "helpers/ProcessorHelpers.h"
#include "processor/StateBytes.h"

#include <cstdint>

namespace
{
    struct Fixture
    {
        Fixture()
        {
            testhelpers::prepare (processor, 48000.0, 256);
            defaults = fuzzing::stateOf (processor);
        }

        RuvidedorAudioProcessor processor;
        juce::MemoryBlock defaults;
        juce::AudioBuffer<float> buffer { 2, 256 };
        juce::Random random { 1 };
    };
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& fixture = fuzzing::fixture<Fixture>();

    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return 0;

    auto& processor = fixture.processor;
    processor.setStateInformation (fixture.defaults.getData(), static_cast<int> (fixture.defaults.getSize()));
    const auto before = fuzzing::stateOf (processor);

    processor.setStateInformation (data, static_cast<int> (size));

    // Whether the bytes hold a tree at all; JUCE's reader only sees bytes that are safe to read.
    juce::MemoryInputStream stream (data, size, false);
    const auto isTree = StateBytes::isReadableValueTree (data, size) && juce::ValueTree::readFromStream (stream).isValid();

    if (! isTree && fuzzing::stateOf (processor) != before)
        fuzzing::fail ("a rejected blob changed the state");

    fuzzing::requireSaneParameters (processor);

    fuzzing::requireFiniteBlock (processor, fixture.buffer, fixture.random, "non-finite output after a state restore");
    return 0;
}
