// SPDX-License-Identifier: GPL-3.0-or-later
#include "integration/PluginHosting.h"

#include <cstdlib>
#include <filesystem>

namespace juce
{
    // Defined by juce_events on every platform; declared here because no public header does.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
    // Returns a copy of the first description the format reports, or null when it reports none.
    // VST3 is asked directly with the bundle path, while LV2 is first searched by folder and then
    // asked by URI. The copy is needed because `types` owns its entries and deletes them when it
    // goes out of scope.
    std::unique_ptr<juce::PluginDescription> findDescription (juce::AudioPluginFormat& format, HostedFormat kind)
    {
        juce::OwnedArray<juce::PluginDescription> types;

        if (kind == HostedFormat::vst3)
        {
            format.findAllTypesForFile (types, bundleUnderTest (kind).getFullPathName());
        }
        else
        {
            // The LV2 host learns about bundles by scanning their folder first; only then does it
            // resolve the plug-in's URI.
            const auto folder = bundleUnderTest (kind).getParentDirectory();
            // The search is not recursive, so only the folder directly above the bundle is
            // scanned.
            format.searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), false);
            format.findAllTypesForFile (types, VANTREL3_LV2_URI);
        }

        if (types.isEmpty())
            return {};

        return std::make_unique<juce::PluginDescription> (*types.getFirst());
    }
} // namespace

juce::File bundleUnderTest (HostedFormat kind)
{
    // An environment variable, when set, takes precedence over the path compiled into the tests.
    const auto* given = std::getenv (kind == HostedFormat::vst3 ? "VANTREL3_VST3_BUNDLE" : "VANTREL3_LV2_BUNDLE");
    const auto path = given != nullptr ? given : (kind == HostedFormat::vst3 ? VANTREL3_VST3_BUNDLE : VANTREL3_LV2_BUNDLE);

    // The built VST3's path is given as ".../Contents/x86_64-linux/../.."; the VST3 host
    // recognises a bundle by its ".vst3" name, so the path is resolved first.
    std::error_code error;
    // canonical fails when the path does not exist. In that case the unresolved path is returned
    // unchanged instead.
    const auto resolved = std::filesystem::canonical (path, error);
    return juce::File (juce::String (error ? std::string (path) : resolved.string()));
}

HostedPlugin loadHostedPlugin (HostedFormat kind, double sampleRate, int blockSize)
{
    // `format` is declared before `instance` in HostedPlugin, so the instance is destroyed first,
    // while the format object still exists.
    HostedPlugin plugin;

    if (kind == HostedFormat::vst3)
        plugin.format = std::make_unique<juce::VST3PluginFormat>();
    else
        plugin.format = std::make_unique<juce::LV2PluginFormat>();

    const auto description = findDescription (*plugin.format, kind);

    if (description == nullptr)
    {
        // On this path `instance` stays null, which is what callers test for.
        plugin.error = "no plug-in found in the built " + formatName (kind) + " bundle";
        return plugin;
    }

    // When creation fails, the call returns null and writes the reason into plugin.error.
    plugin.instance = plugin.format->createInstanceFromDescription (*description, sampleRate, blockSize, plugin.error);
    return plugin;
}

juce::String formatName (HostedFormat kind)
{
    return kind == HostedFormat::vst3 ? "VST3" : "LV2";
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    // The first match in host order wins, so with duplicate names the earlier parameter is
    // returned. 1024 is the maximum name length requested.
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

juce::Array<juce::AudioProcessorParameter*> pluginParameters (juce::AudioProcessor& processor)
{
    juce::Array<juce::AudioProcessorParameter*> result;
    // When the host reports no bypass parameter, this is null: no parameter compares equal to it,
    // so every parameter is kept.
    auto* bypass = processor.getBypassParameter();

    for (auto* parameter : processor.getParameters())
        if (parameter != bypass)
            result.add (parameter);

    return result;
}

void pumpMessages (int milliseconds)
{
    // The do/while dispatches at least once, even for 0 milliseconds.
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    do
    {
        // The call returns false when no message was pending. The 1 ms sleep keeps the wait from
        // spinning.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;

    // Example: 1000 samples at a block size of 512 give one block of 512 and one of 488. The same
    // empty MIDI buffer is passed each time.
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        // This buffer refers to the caller's channel memory at `start`, so processing writes
        // straight into `buffer`.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processor.processBlock (block, midi);
    }
}

bool setParameterByName (juce::AudioProcessor& processor, const juce::String& name, float normalisedValue)
{
    auto* parameter = findParameter (processor, name);

    if (parameter == nullptr)
        return false;

    // The value is normalised, in the 0 to 1 range, not the parameter's displayed units.
    parameter->setValueNotifyingHost (normalisedValue);
    return true;
}

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void settle (juce::AudioProcessor& processor)
{
    // Uses at least one channel, so a processor without outputs still gets a block. All 64 samples
    // go in one call.
    juce::AudioBuffer<float> buffer (juce::jmax (1, processor.getTotalNumOutputChannels()), 64);
    buffer.clear();
    processInBlocks (processor, buffer, 64);
    pumpMessages (50);
}

juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}
