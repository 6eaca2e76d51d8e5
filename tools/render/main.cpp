// vantrel3-render: pushes audio through the Vantrel3 processor and writes the result as a WAV file.
//
//   vantrel3-render --output out.wav [--input in.wav] [--seconds 6] [--rate 48000] [--block 512]
//                   [--set parameterId=value ...]
//
// Without --input a demo signal is generated: a few bars of chords, a bass line and noise hits.
// Parameter values are given in the parameter's own units (for example --set bitrateKnob=8).
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
    struct Options
    {
        juce::File input, output;
        double seconds = 6.0;
        double sampleRate = 48000.0;
        int blockSize = 512;
        juce::StringPairArray settings;
    };

    void printUsage()
    {
        std::cerr << "usage: vantrel3-render --output FILE.wav [--input FILE.wav] [--seconds S] [--rate HZ]\n"
                     "                       [--block N] [--set parameterId=value ...]\n";
    }

    bool parseArguments (const juce::StringArray& args, Options& options)
    {
        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];
            const auto hasValue = i + 1 < args.size();

            if (! hasValue)
                return false;

            const auto value = args[++i];

            if (arg == "--output")
                options.output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            else if (arg == "--input")
                options.input = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            else if (arg == "--seconds")
                options.seconds = value.getDoubleValue();
            else if (arg == "--rate")
                options.sampleRate = value.getDoubleValue();
            else if (arg == "--block")
                options.blockSize = value.getIntValue();
            else if (arg == "--set" && value.containsChar ('='))
                options.settings.set (value.upToFirstOccurrenceOf ("=", false, false), value.fromFirstOccurrenceOf ("=", false, false));
            else
                return false;
        }

        return options.output != juce::File()
               && options.seconds > 0.0 && options.seconds <= 3600.0
               && options.sampleRate >= 8000.0 && options.sampleRate <= 384000.0
               && options.blockSize > 0 && options.blockSize <= 65536;
    }

    /** A short musical test signal: minor chords with a bass line and noise hits on the beat. */
    juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds)
    {
        const auto numSamples = static_cast<int> (seconds * sampleRate);
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::Random random (20261212);

        const double chords[4][3] = { { 220.0, 261.63, 329.63 }, { 174.61, 220.0, 261.63 }, { 196.0, 246.94, 293.66 }, { 164.81, 207.65, 246.94 } };
        const double beat = 60.0 / 96.0;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = i / sampleRate;
            const auto bar = static_cast<int> (t / (4.0 * beat)) % 4;
            const auto beatPhase = std::fmod (t, beat) / beat;
            const auto envelope = std::exp (-6.0 * beatPhase);

            double left = 0.0, right = 0.0;

            for (int n = 0; n < 3; ++n)
            {
                const auto f = chords[bar][n];
                left += 0.12 * std::sin (juce::MathConstants<double>::twoPi * f * t * (1.0 + 0.002 * n));
                right += 0.12 * std::sin (juce::MathConstants<double>::twoPi * f * t * (1.0 - 0.002 * n) + 0.3 * n);
            }

            const auto bass = 0.25 * envelope * std::sin (juce::MathConstants<double>::twoPi * chords[bar][0] * 0.25 * t);
            const auto hit = 0.2 * std::exp (-40.0 * beatPhase) * (random.nextDouble() * 2.0 - 1.0);

            buffer.setSample (0, i, static_cast<float> (left + bass + hit));
            buffer.setSample (1, i, static_cast<float> (right + bass + hit * 0.8));
        }

        return buffer;
    }

    bool applySettings (juce::AudioProcessorValueTreeState& state, const juce::StringPairArray& settings)
    {
        for (const auto& id : settings.getAllKeys())
        {
            auto* parameter = state.getParameter (id);

            if (parameter == nullptr)
            {
                std::cerr << "unknown parameter: " << id << "\n";
                return false;
            }

            const auto value = settings[id].getFloatValue();
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        return true;
    }

} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    Options options;

    if (! parseArguments (juce::StringArray (argv + 1, argc - 1), options))
    {
        printUsage();
        return 2;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    juce::AudioBuffer<float> audio;

    if (options.input != juce::File())
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));

        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels < 1)
        {
            std::cerr << "cannot read " << options.input.getFullPathName() << "\n";
            return 1;
        }

        options.sampleRate = reader->sampleRate;
        audio.setSize (juce::jmin (2, static_cast<int> (reader->numChannels)), static_cast<int> (reader->lengthInSamples));
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, audio.getNumChannels() > 1);
    }
    else
    {
        audio = makeDemoSignal (options.sampleRate, options.seconds);
    }

    RuvidedorAudioProcessor processor;
    const auto layout = audio.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    processor.setBusesLayout ({ { layout }, { layout } });

    if (! applySettings (*processor.parameters, options.settings))
        return 2;

    processor.setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    processor.prepareToPlay (options.sampleRate, options.blockSize);

    // The machines decode and resample their responses inside prepare.
    if (! processor.areMachineResponsesLoaded())
    {
        std::cerr << "the machine impulse responses did not load\n";
        return 1;
    }

    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += options.blockSize)
    {
        const auto length = juce::jmin (options.blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        processor.processBlock (block, midi);
    }

    processor.releaseResources();

    options.output.deleteFile();
    auto stream = options.output.createOutputStream();

    if (stream == nullptr)
    {
        std::cerr << "cannot write " << options.output.getFullPathName() << "\n";
        return 1;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(),
        options.sampleRate,
        static_cast<unsigned int> (audio.getNumChannels()),
        24,
        {},
        0));

    if (writer == nullptr)
    {
        std::cerr << "cannot write " << options.output.getFullPathName() << "\n";
        return 1;
    }

    stream.release(); // the writer owns the stream now
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset();

    std::cout << "rendered " << audio.getNumSamples() << " samples at " << options.sampleRate << " Hz to "
              << options.output.getFullPathName() << "\n";
    return 0;
}
