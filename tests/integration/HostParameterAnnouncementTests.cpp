// SPDX-License-Identifier: GPL-3.0-or-later
// What a host hears of the plug-in's parameter values without the user touching anything. A host
// that only learns LV2 values from the plug-in's own messages (Ardour shows them as 0 otherwise)
// must hear every value once the plug-in runs and again after each state restore; a VST3 host
// must hear nothing at load, since it would record each value as an edit (undo, automation).
#include "integration/HostedPluginTest.h"

#include <map>
#include <mutex>

namespace
{
    /** Counts, per host-side parameter, the values the host heard (on any thread). */
    class HeardValues : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit HeardValues (juce::AudioProcessor& processorToWatch)
            : parameters (pluginParameters (processorToWatch))
        {
            for (auto* parameter : parameters)
                parameter->addListener (this);
        }

        ~HeardValues() override
        {
            for (auto* parameter : parameters)
                parameter->removeListener (this);
        }

        /** Forgets what was heard so far. */
        void clear()
        {
            const std::scoped_lock lock (mutex);
            counts.clear();
        }

        /** The names of the plug-in's parameters the host heard nothing of. */
        juce::StringArray unheard()
        {
            const std::scoped_lock lock (mutex);
            juce::StringArray names;

            for (auto* parameter : parameters)
                if (counts.count (parameter->getParameterIndex()) == 0)
                    names.add (parameter->getName (64));

            return names;
        }

        size_t numberHeard()
        {
            const std::scoped_lock lock (mutex);
            return counts.size();
        }

    private:
        void parameterValueChanged (int index, float) override
        {
            const std::scoped_lock lock (mutex);
            ++counts[index];
        }

        void parameterGestureChanged (int, bool) override
        {
        }

        const juce::Array<juce::AudioProcessorParameter*> parameters;
        std::mutex mutex;
        std::map<int, int> counts;
    };

    using HostParameterAnnouncementTest = HostedPluginTest;
} // namespace

TEST_P (HostParameterAnnouncementTest, TheHostHearsEveryLv2ValueAtLoadAndNothingFromTheVst3)
{
    HeardValues heard (instance());
    instance().prepareToPlay (defaultRate, defaultBlock);
    settle (instance());

    if (GetParam() == HostedFormat::lv2)
        EXPECT_TRUE (heard.unheard().isEmpty()) << "never announced: " << heard.unheard().joinIntoString (", ");
    else
        EXPECT_EQ (heard.numberHeard(), 0u) << "a VST3 host would record these as edits";

    instance().releaseResources();
}

TEST_P (HostParameterAnnouncementTest, AStateRestoreTellsTheLv2HostEveryValueAgain)
{
    instance().prepareToPlay (defaultRate, defaultBlock);
    ASSERT_TRUE (setParameterByName (instance(), "Drive Knob", 0.6f));
    settle (instance());

    // The plug-in's own state given back: not one value changes.
    const auto state = stateOf (instance());
    HeardValues heard (instance());
    instance().setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    settle (instance());

    if (GetParam() == HostedFormat::lv2)
    {
        EXPECT_TRUE (heard.unheard().isEmpty()) << "not announced again: " << heard.unheard().joinIntoString (", ");
    }

    EXPECT_NEAR (findParameter (instance(), "Drive Knob")->getValue(), 0.6f, 0.01f);
    instance().releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostParameterAnnouncementTest, ::testing::Values (HostedFormat::vst3, HostedFormat::lv2), formatTestName);
