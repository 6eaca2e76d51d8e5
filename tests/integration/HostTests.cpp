/*
 * Checks only that the built VST3 bundle path exists on disk.
 */
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

TEST (Host, Placeholder)
{
    EXPECT_TRUE (juce::File (VANTREL3_VST3_BUNDLE).exists());
}
