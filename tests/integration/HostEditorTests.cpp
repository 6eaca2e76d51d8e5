// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's editor opened, resized and closed by the host while another thread processes
// audio, as a DAW does when the user opens the plug-in window during playback. The first opening
// has the panel's default size; a size the host sets is what the next opening brings back, which
// only the plug-in's own editor can remember. Needs a display (Xvfb in CI).
#include "helpers/SignalStats.h"
#include "integration/HostedPluginTest.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
    class HostEditorTest : public HostedPluginTest
    {
    };
} // namespace

TEST_P (HostEditorTest, OpensAndClosesWhileAudioIsProcessed)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: run under xvfb-run";

    // The editor's remembered size lives in the test run's HOME; each format starts afresh.
    juce::File ("~/.config/Vantrel3/Vantrel3.settings").deleteFile();

    instance().prepareToPlay (defaultRate, defaultBlock);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    SignalStats stats;

    std::thread audioThread ([&]
        {
            const auto input = makeNoise (2, 256, 0.5f, 5);
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;

            while (running.load())
            {
                buffer.makeCopyOf (input, true);
                instance().processBlock (buffer, midi);
                stats.add (buffer);
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            } });

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance().createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (500);

        EXPECT_TRUE (editor->isOnDesktop());
        const juce::Rectangle<int> expected (0, 0, round == 0 ? 957 : 1289, round == 0 ? 761 : 1025);
        EXPECT_EQ (editor->getLocalBounds(), expected) << "the plug-in's own editor opens at its remembered size";

        // A size on the panel's shape, as a host's window frame would ask, that fits a
        // 1920 x 1200 screen with room for the window's frame.
        editor->setSize (1289, 1025);
        pumpMessages (300);
        EXPECT_EQ (editor->getWidth(), 1289);
        EXPECT_EQ (editor->getHeight(), 1025);

        editor.reset();
        pumpMessages (100);
    }

    const auto blocksWhileOpen = blocks.load();
    running = false;
    audioThread.join();

    EXPECT_GT (blocksWhileOpen, 50) << "the audio thread stalled while the editor was open";
    EXPECT_TRUE (stats.isClean (4.0f)) << stats.describe();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostEditorTest, ::testing::Values (HostedFormat::vst3, HostedFormat::lv2), formatTestName);
