// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "integration/PluginHosting.h"

#include <gtest/gtest.h>

/** A test run once per plug-in format, with one instance of the built plug-in loaded. */
class HostedPluginTest : public ::testing::TestWithParam<HostedFormat>
{
public:
    /** The rate and the maximum block size the instances are loaded and prepared with. */
    static constexpr double defaultRate = 48000.0;
    static constexpr int defaultBlock = 512;

protected:
    void SetUp() override
    {
        plugin = loadHostedPlugin (GetParam(), defaultRate, defaultBlock);
        ASSERT_NE (plugin.instance, nullptr) << plugin.error;
    }

    /** Loads another instance of the same format. */
    HostedPlugin loadAnother() const
    {
        return loadHostedPlugin (GetParam(), defaultRate, defaultBlock);
    }

    juce::AudioPluginInstance& instance()
    {
        return *plugin.instance;
    }

    HostedPlugin plugin;
};

/** Names the instantiations of a suite after the format. */
inline std::string formatTestName (const ::testing::TestParamInfo<HostedFormat>& info)
{
    return formatName (info.param).toStdString();
}
