// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The two plug-in formats the tests load, the way a DAW sees them. */
enum class HostedFormat
{
    vst3,
    lv2
};

/** A plug-in instance together with the format object that loaded it (the format outlives it). */
struct HostedPlugin
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

/** Loads the built bundle of `kind` through JUCE's hosting classes and prepares nothing yet.
    On failure `instance` is null and `error` says why. Message thread. */
HostedPlugin loadHostedPlugin (HostedFormat kind, double sampleRate, int blockSize);

/** The bundle of `kind` the tests load: the build's own, unless the environment names another
    (VANTREL3_VST3_BUNDLE, VANTREL3_LV2_BUNDLE), as the package test does for the installed one. */
juce::File bundleUnderTest (HostedFormat kind);

/** "VST3" or "LV2", for test names and messages. */
juce::String formatName (HostedFormat kind);

/** The parameter whose name is `name`, or null. Hosts add their own bypass parameter (first in
    LV2, last in VST3), so the plug-in's parameters are looked up by name, never by index. */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name);

/** Every parameter except the bypass the host adds, in host order. */
juce::Array<juce::AudioProcessorParameter*> pluginParameters (juce::AudioProcessor& processor);

/** Runs the message loop for about `milliseconds`: hosted plug-ins deliver some changes (LV2
    state, editor windows) through it. Message thread. */
void pumpMessages (int milliseconds);

/** Processes `buffer` in place in pieces of `blockSize` samples, the way a host calls the plug-in. */
void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize);

/** Sets the normalised value of the named parameter as host automation does. Returns false when
    the plug-in has no such parameter. */
bool setParameterByName (juce::AudioProcessor& processor, const juce::String& name, float normalisedValue);

/** The plug-in's state bytes as the host stores them. */
juce::MemoryBlock stateOf (juce::AudioProcessor& processor);

/** Processes one short block and pumps the message loop: LV2 delivers parameter changes with the
    next block and updates host-side values only after a block and a pumped message loop; VST3
    sends queued changes with the next block. Call after changing parameters or state. */
void settle (juce::AudioProcessor& processor);

/** Uniform white noise in [-amplitude, amplitude], reproducible from `seed`. */
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude, juce::int64 seed);
