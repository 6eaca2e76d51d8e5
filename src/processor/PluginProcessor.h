// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "machines/PeakFollower.h"
#include "machines/TapeProcessor.h"
#include "presets/ProcessorPresetManager.h"
#include "processor/BitDepthQuantiser.h"
#include "processor/CrosstalkProcessor.h"
#include "processor/DriveShaper.h"
#include "processor/LatencyDelay.h"
#include "processor/SampleReducer.h"
#include "processor/SwitchFade.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

/**
    The Vantrel3 audio processor: a stereo (or mono) colouring effect.

    Signal chain of one powered block: machine section -> dry copy -> input gain -> lo-fi stage
    (bit depth, drive, sample-and-hold, meter taps) -> low-pass -> high-pass -> wet x output gain
    plus dry x (1 - mix) -> two-band width (stereo only). "powerPower" or "diskPower" off passes the
    audio through untouched, delayed by the reported latency.

    The machine section's oversampling delays the signal; the processor reports that delay to the
    host and delays every path that skips the machine section by the same amount, so the latency
    never changes with the switches. Every switch fades over a few milliseconds.

    The whole state is the value tree of `parameters`; its byte form is what the host stores and
    what a preset file holds.
*/
class RuvidedorAudioProcessor : public juce::AudioProcessor
{
public:
    /** A level published by the audio thread for the editor's meter. */
    struct Level
    {
        /** Peak envelope of one channel, linear amplitude, 1.0 = full scale: its value at the end
            of the last processed block. Written once per block by the audio thread, read by the
            meter on the message thread. */
        std::atomic<float> peak { 0.0f };
    };

    /** The plug-in prepares its preset folder (and writes the factory bank there when it is new);
        a tool that only renders passes FolderUse::readOnly and writes nothing there. */
    explicit RuvidedorAudioProcessor (ProcessorPresetManager::FolderUse presetFolderUse = ProcessorPresetManager::FolderUse::prepare);
    ~RuvidedorAudioProcessor() override;

    //==============================================================================
    /** Builds the 23 parameters in host order. Called once, by the constructor. */
    juce::AudioProcessorValueTreeState::ParameterLayout generateLayout();

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    //==============================================================================
    /** Builds an editor for a processor; the caller owns it. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (RuvidedorAudioProcessor&);

    /** Sets what createEditor() builds. The plug-in's entry point installs the panel editor;
        without one (tests and tools that link the core alone) the processor offers JUCE's
        generic editor, so the core does not depend on the editor's code. Message thread. */
    void setEditorFactory (EditorFactory factory) noexcept
    {
        editorFactory = factory;
    }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override
    {
        return true;
    }

    const juce::String getName() const override
    {
        return "Vantrel3";
    }
    bool acceptsMidi() const override
    {
        return false;
    }
    bool producesMidi() const override
    {
        return false;
    }
    bool isMidiEffect() const override
    {
        return false;
    }
    double getTailLengthSeconds() const override
    {
        return 0.0;
    }

    int getNumPrograms() override
    {
        return 1;
    }
    int getCurrentProgram() override
    {
        return 0;
    }
    void setCurrentProgram (int) override
    {
    }
    const juce::String getProgramName (int) override
    {
        return "Default";
    }
    void changeProgramName (int, const juce::String&) override
    {
    }

    //==============================================================================
    /** Replaces destData with the byte form of the state tree. Message thread. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Restores a state written by getStateInformation. Bytes that do not form a value tree change
        nothing; a parameter value that is not a finite number falls back to its default.
        Message thread. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** Turns a sample-ratio position (0..1) into the reduced rate in Hz shown to the user. */
    juce::String sampleRatioToText (float value) const;

    /** Reads a rate in Hz typed by the user back into a sample-ratio position (not clamped). */
    float sampleRatioFromText (const juce::String& text) const;

    /** The whole-Hz rate the lo-fi stage's sample-and-hold runs at for the current sample ratio
        and shift; the host rate itself means it holds nothing. Any thread. */
    double getReducedSampleRate() const noexcept;

    /** True once every machine uses its own impulse response, which is from the first prepare
        on (the machines load their responses inside prepare). Any thread. */
    bool areMachineResponsesLoaded() const
    {
        return tapeProcessor.areImpulseResponsesLoaded();
    }

    /** The machine section's oversampling factors: one while playing (2 or 4) and one when the
        host renders offline (2, 4, 8 or 16). They are the user's and the session's, not the
        sound's: the host's state carries them, a preset never does. */
    struct Quality
    {
        int playing = 2;
        int offline = 4;

        bool operator== (const Quality& other) const noexcept { return playing == other.playing && offline == other.offline; }
        bool operator!= (const Quality& other) const noexcept { return ! operator== (other); }

        /** True for factors the machine section offers in each mode. */
        bool isValid() const noexcept;
    };

    /** Chooses both factors. Both are prepared in advance, so the host's offline flag switches
        between them from one block to the next without allocating. While prepared, a change
        rebuilds the machine section with processing suspended and reports the new latency to the
        host. An invalid pair changes nothing. Message thread. */
    void setQuality (Quality newQuality);

    /** The factors chosen. Any thread. */
    Quality getQuality() const noexcept { return { playingFactor.load(), offlineFactor.load() }; }

    /** The latency the machine section reports for a pair of factors: the larger of their delays.
        Allocates; message thread. */
    static int latencyForQuality (Quality quality);

    /** The factor the selected machine runs at now. Audio thread, or any thread while no audio
        runs. */
    int getActiveOversamplingFactor() const noexcept { return tapeProcessor.getActiveOversamplingFactor(); }

    /** Runs the machine section at 2, 4, 8 or 16 times the sample rate when rendering offline:
        the offline factor of setQuality, for tools that render. Message thread, before
        prepareToPlay. */
    void setMachineOversamplingFactor (int factor);

    /** The state without the session's quality settings: what a preset file holds. */
    void getSoundState (juce::MemoryBlock& destData);

    /** Restores a state as setStateInformation does but keeps the quality settings, whatever the
        bytes carry: what loading a preset file does. Message thread. */
    void setSoundState (const void* data, int sizeInBytes);

    //==============================================================================
    /** The lowest reduced sample rate in Hz, at sample ratio 0. */
    const float minimumReducedRate = 2000.0f;

    /** Channel 0 and channel 1 levels for the meter. */
    Level leftLevel, rightLevel;

    /** The parameters and the persisted state tree (root type "Compressor"). */
    std::unique_ptr<juce::AudioProcessorValueTreeState> parameters;

    /** Preset files and the current preset's name and modified flag. Declared after `parameters`
        so that it is destroyed before the state tree it refers to. Message thread. */
    std::unique_ptr<ProcessorPresetManager> presetManager;

private:
    /** Processes a block of at most the prepared size. */
    void processChunk (juce::AudioBuffer<float>& buffer) noexcept;

    /** Hands the six machine buttons' current values to the machine bank. */
    void selectMachineFromButtons() noexcept;

    /** The rate the text conversions of the sample ratio work with. */
    double effectiveRateForText() const;

    /** In the LV2 format only: hands every parameter's current value to the processor's
        listeners as if it had just changed. JUCE's LV2 wrapper tells the host a value only when
        it sees it change, so a host that does not read the plug-in's defaults (Ardour shows 0)
        would otherwise show wrong values until the user moves each control. Other formats keep
        quiet: their hosts read the values themselves, and a VST3 host would record every
        announcement as an edit. Not on the audio thread. */
    void announceParametersToLv2Host();

    void runLoFiStage (juce::AudioBuffer<float>& buffer, BitDepthQuantiser quantise) noexcept;

    /** Runs a ladder filter on the buffer as its switch's fade says. */
    void runSwitchedFilter (juce::dsp::LadderFilter<float>& filter, SwitchFade& fade, juce::AudioBuffer<float>& buffer) noexcept;

    /** The switch states the chain reads from the parameters. */
    bool isPoweredOn() const noexcept;

    /** Raw parameter values, looked up once at construction and read once per block. */
    struct ParameterPointers
    {
        std::atomic<float>* sampleRatio = nullptr;
        std::atomic<float>* bitrate = nullptr;
        std::atomic<float>* shift = nullptr;
        std::atomic<float>* drive = nullptr;
        std::atomic<float>* width = nullptr;
        std::atomic<float>* lpfCutoff = nullptr;
        std::atomic<float>* lpfResonance = nullptr;
        std::atomic<float>* hpfCutoff = nullptr;
        std::atomic<float>* hpfResonance = nullptr;
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* inputGain = nullptr;
        std::atomic<float>* outputGain = nullptr;
        std::atomic<float>* lpfPower = nullptr;
        std::atomic<float>* hpfPower = nullptr;
        std::atomic<float>* mainPower = nullptr;
        std::atomic<float>* machinePower = nullptr;
        std::atomic<float>* diskPower = nullptr;
        std::array<std::atomic<float>*, 6> typeButtons {};
    };

    ParameterPointers params;
    juce::RangedAudioParameter* widthParameter = nullptr;

    juce::dsp::LadderFilter<float> lowPassFilter;
    juce::dsp::LadderFilter<float> highPassFilter;
    juce::AudioBuffer<float> dryBuffer;
    CrosstalkProcessor crosstalk;

    std::array<std::unique_ptr<PeakFollower>, 2> peakFollowers;
    std::array<SampleReducer, 2> sampleReducers;

    juce::dsp::Gain<float> inputGainStage, outputGainStage, dryGainStage, wetGainStage;

    TapeProcessor tapeProcessor;

    DriveShaper drive;
    SwitchFade powerFade, machineFade, lowPassFade, highPassFade;
    LatencyDelay inputDelay;
    juce::AudioBuffer<float> delayedInput; // the block's input, delayed by the latency
    juce::AudioBuffer<float> scratchBuffer; // the unswitched signal while a switch fades

    /** Restores the state tree from bytes; returns the length of the tree in the bytes, or 0 when
        they hold none (and nothing changed). */
    size_t restoreStateTree (const void* data, int sizeInBytes);

    int preparedBlockSize = 0;
    bool isPrepared = false;
    std::atomic<int> playingFactor { Quality().playing };
    std::atomic<int> offlineFactor { Quality().offline };

    EditorFactory editorFactory = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RuvidedorAudioProcessor)
};
