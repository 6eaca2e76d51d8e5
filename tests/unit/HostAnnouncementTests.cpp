// SPDX-License-Identifier: GPL-3.0-or-later
// What each plug-in format's wrapper hears from the processor without any value changing: the
// LV2 wrapper forwards a value to its host only when told of a change, so it must hear every
// parameter once the plug-in is ready and again after each state restore; the other formats'
// wrappers record what they hear as edits, so they must hear nothing.
#include "helpers/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <map>

using namespace testhelpers;

namespace
{
    /** Counts, per parameter index, the values the processor hands to its listeners. */
    struct AnnouncementCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float value) override
        {
            ++counts[index];
            lastValues[index] = value;
            EXPECT_FLOAT_EQ (value, processor->getParameters()[index]->getValue()) << "parameter " << index;
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
        {
        }

        std::map<int, int> counts;
        std::map<int, float> lastValues;
    };

    /** A processor built as the given format's wrapper builds it. */
    std::unique_ptr<RuvidedorAudioProcessor> makeProcessorFor (juce::AudioProcessor::WrapperType type)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        auto processor = std::make_unique<RuvidedorAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }

    struct FormatCase
    {
        juce::AudioProcessor::WrapperType type;
        const char* name;
        bool announces;
    };

    const FormatCase formatCases[] = {
        { juce::AudioProcessor::wrapperType_LV2, "LV2", true },
        { juce::AudioProcessor::wrapperType_VST3, "VST3", false },
        { juce::AudioProcessor::wrapperType_Standalone, "Standalone", false },
        { juce::AudioProcessor::wrapperType_Undefined, "Undefined", false },
    };

    class HostAnnouncementTest : public ::testing::TestWithParam<FormatCase>
    {
    protected:
        /** Each parameter heard exactly once when the format announces, else none heard. */
        void expectEveryParameterHeardOnceOrNone (const AnnouncementCounter& counter, const char* when)
        {
            const auto numParameters = processor->getParameters().size();

            if (! GetParam().announces)
            {
                EXPECT_TRUE (counter.counts.empty()) << when << ": " << counter.counts.size() << " parameters announced";
                return;
            }

            ASSERT_EQ (static_cast<int> (counter.counts.size()), numParameters) << when;

            for (const auto& [index, count] : counter.counts)
                EXPECT_EQ (count, 1) << when << ": parameter " << index;
        }

        std::unique_ptr<RuvidedorAudioProcessor> processor = makeProcessorFor (GetParam().type);
    };
} // namespace

TEST_P (HostAnnouncementTest, EveryValueIsAnnouncedOnceWhenPrepared)
{
    AnnouncementCounter counter;
    processor->addListener (&counter);
    prepare (*processor, 48000.0, 256);
    processor->removeListener (&counter);

    expectEveryParameterHeardOnceOrNone (counter, "prepare");
}

TEST_P (HostAnnouncementTest, EveryValueIsAnnouncedAfterAStateRestoreEvenWhenUnchanged)
{
    prepare (*processor, 48000.0, 256);

    // A restore that changes one value and leaves the rest as they are.
    auto changed = makeProcessorFor (juce::AudioProcessor::wrapperType_Undefined);
    setParameter (*changed, "driveKnob", 1.5f);
    juce::MemoryBlock state;
    changed->getStateInformation (state);

    AnnouncementCounter counter;
    processor->addListener (&counter);
    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    processor->removeListener (&counter);

    const auto driveIndex = processor->parameters->getParameter ("driveKnob")->getParameterIndex();

    // The changed value reaches every format's host, through the ordinary change notification.
    ASSERT_GE (counter.counts[driveIndex], 1);
    EXPECT_FLOAT_EQ (counter.lastValues[driveIndex], processor->parameters->getParameter ("driveKnob")->convertTo0to1 (1.5f));

    if (GetParam().announces)
    {
        EXPECT_EQ (static_cast<int> (counter.counts.size()), processor->getParameters().size());
    }
    else
    {
        EXPECT_EQ (counter.counts.size(), 1u) << "only the changed value may be heard";
    }
}

TEST_P (HostAnnouncementTest, UnreadableStateAnnouncesNothing)
{
    prepare (*processor, 48000.0, 256);

    AnnouncementCounter counter;
    processor->addListener (&counter);
    const char garbage[] = "not a state";
    processor->setStateInformation (garbage, static_cast<int> (sizeof (garbage)));
    processor->removeListener (&counter);

    EXPECT_TRUE (counter.counts.empty());
}

INSTANTIATE_TEST_SUITE_P (Formats, HostAnnouncementTest, ::testing::ValuesIn (formatCases), [] (const auto& format)
    { return std::string (format.param.name); });
