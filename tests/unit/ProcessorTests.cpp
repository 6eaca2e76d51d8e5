#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (Processor, ReportsItsName)
{
    RuvidedorAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Vantrel3");
}
