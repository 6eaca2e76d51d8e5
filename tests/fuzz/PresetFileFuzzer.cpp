// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a preset file, loaded through the preset manager the way the browser loads
// one. A file the manager rejects must leave the state exactly as it was; an accepted one must
// leave every parameter finite and in range, and the next block must be finite.
#include "FuzzEnvironment.h"
#include "helpers/ProcessorHelpers.h"
#include "helpers/ScriptedPresetFileDialogs.h"

#include <cstdint>

namespace
{
    struct Fixture
    {
        Fixture()
        {
            testhelpers::prepare (processor, 48000.0, 256);
            // An existing file never needs a dialog; should one be asked for, nobody answers it.
            processor.presetManager->setFileDialogs (std::make_unique<ScriptedPresetFileDialogs>());
            defaults = fuzzing::stateOf (processor);
            file = processor.presetManager->presetFolder.getChildFile ("Fuzzed.rcp");
        }

        RuvidedorAudioProcessor processor;
        juce::MemoryBlock defaults;
        juce::File file;
        juce::AudioBuffer<float> buffer { 2, 256 };
        juce::Random random { 1 };
    };
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& fixture = fuzzing::fixture<Fixture>();
    auto& processor = fixture.processor;
    auto& manager = *processor.presetManager;

    processor.setStateInformation (fixture.defaults.getData(), static_cast<int> (fixture.defaults.getSize()));
    const auto before = fuzzing::stateOf (processor);

    if (! fixture.file.replaceWithData (data, size) && size > 0)
        fuzzing::fail ("could not write the preset file");

    manager.presetFiles = { fixture.file };
    const auto loaded = manager.loadPresetAt (0);

    if (! loaded && fuzzing::stateOf (processor) != before)
        fuzzing::fail ("a rejected preset file changed the state");

    fuzzing::requireSaneParameters (processor);

    fuzzing::requireFiniteBlock (processor, fixture.buffer, fixture.random, "non-finite output after loading a preset file");
    return 0;
}
