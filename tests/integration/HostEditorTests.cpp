// The plug-in's editor opened and closed by the host while another thread processes audio, as a
// DAW does when the user opens the plug-in window during playback. Needs a display (Xvfb in CI).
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
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);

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
