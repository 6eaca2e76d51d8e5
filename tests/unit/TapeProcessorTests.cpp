// The machine bank: selection from the buttons, the one-block cross-fade against a model built
// from separate machines, prepare without cross-fade, mono buffers and the DC blocker.
#include "helpers/MachineTestHelpers.h"
#include "helpers/ProcessorHelpers.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 64;

    struct SelectionCase
    {
        const char* name;
        int startIndex; // selected before the buttons are read (set through button values)
        std::array<float, 6> buttons;
        int expected;
    };

    const SelectionCase selectionCases[] = {
        { "AOnly", 1, { 1, 0, 0, 0, 0, 0 }, 0 },
        { "BOnly", 0, { 0, 1, 0, 0, 0, 0 }, 6 },
        { "COnly", 0, { 0, 0, 1, 0, 0, 0 }, 1 },
        { "DOnly", 0, { 0, 0, 0, 1, 0, 0 }, 7 },
        { "EOnly", 0, { 0, 0, 0, 0, 1, 0 }, 2 },
        { "FOnly", 0, { 0, 0, 0, 0, 0, 1 }, 8 },
        { "AAndFLastWins", 0, { 1, 0, 0, 0, 0, 1 }, 8 },
        { "BAndCLastWins", 0, { 0, 1, 1, 0, 0, 0 }, 1 },
        { "AllOn", 6, { 1, 1, 1, 1, 1, 1 }, 8 },
        { "NoneKeepsE", 2, { 0, 0, 0, 0, 0, 0 }, 2 },
        { "NoneKeepsD", 7, { 0, 0, 0, 0, 0, 0 }, 7 },
        { "AnyNonZeroCounts", 0, { 0, 0, 0.5f, 0, 0, 0 }, 1 },
    };

    void select (TapeProcessor& bank, const std::array<float, 6>& b)
    {
        bank.selectMachine (b[0], b[1], b[2], b[3], b[4], b[5]);
    }

    /** Button values that select the machine at index. */
    std::array<float, 6> buttonsFor (int index)
    {
        constexpr int indices[] = { 0, 6, 1, 7, 2, 8 };
        std::array<float, 6> b {};

        for (size_t i = 0; i < b.size(); ++i)
            b[i] = indices[i] == index ? 1.0f : 0.0f;

        return b;
    }

    void runBlock (TapeProcessor& bank, juce::AudioBuffer<float>& buffer, int index)
    {
        bank.applyBlockSettings();
        select (bank, buttonsFor (index));
        bank.process (buffer);
    }

    void runMachine (TapeTypeProcessor& machine, juce::AudioBuffer<float>& buffer)
    {
        machine.setOversampling (1);
        machine.setSolver (4);
        machine.process (buffer);
    }

    void prepareDcBlocker (DcBlocker& filter)
    {
        filter.prepare (rate);
    }

    void runDcBlocker (DcBlocker& filter, juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        filter.process (block);
    }

    class BankSelection : public ::testing::TestWithParam<SelectionCase>
    {
    };
} // namespace

TEST_P (BankSelection, LastButtonOnWinsAndNoneKeepsTheSelection)
{
    const auto& c = GetParam();
    TapeProcessor bank;
    select (bank, buttonsFor (c.startIndex));
    ASSERT_EQ (bank.getSelectedIndex(), c.startIndex);

    select (bank, c.buttons);
    EXPECT_EQ (bank.getSelectedIndex(), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Buttons, BankSelection, ::testing::ValuesIn (selectionCases), [] (const auto& testInfo)
    { return std::string (testInfo.param.name); });

// The bank is compared with a model made of two separate machines and a separate DC blocker
// that see the same signal: a switch block must be old x (1 - i/n) + new x i/n, then the blocker.
TEST (TapeProcessor, SwitchCrossFadesOverExactlyOneBlock)
{
    constexpr int oldIndex = 0, newIndex = 1; // machine A, then machine C
    TapeProcessor bank;
    select (bank, buttonsFor (oldIndex));
    ASSERT_TRUE (testhelpers::prepareLoaded (bank, rate, blockSize));

    TapeTypeProcessor oldMachine (TapeType::type0, TapeSpeed::speed0), newMachine (TapeType::type1, TapeSpeed::speed0);
    ASSERT_TRUE (testhelpers::prepareLoaded (oldMachine, rate, blockSize));
    ASSERT_TRUE (testhelpers::prepareLoaded (newMachine, rate, blockSize));
    DcBlocker dcBlocker;
    prepareDcBlocker (dcBlocker);

    const auto signal = testhelpers::makeNoise (2, 20 * blockSize, 0.5f, 3);
    auto blockOf = [&] (int n)
    { juce::AudioBuffer<float> b (2, blockSize); for (int ch = 0; ch < 2; ++ch) b.copyFrom (ch, 0, signal, ch, n * blockSize, blockSize); return b; };

    for (int n = 0; n < 10; ++n)
    {
        auto viaBank = blockOf (n), viaModel = blockOf (n);
        runBlock (bank, viaBank, oldIndex);
        runMachine (oldMachine, viaModel);
        runDcBlocker (dcBlocker, viaModel);
        ASSERT_EQ (testhelpers::maxDifference (viaBank, viaModel), 0.0f) << "block " << n;
    }

    auto viaBank = blockOf (10), oldPart = blockOf (10), newPart = blockOf (10);
    runBlock (bank, viaBank, newIndex);
    EXPECT_EQ (bank.getPreviousIndex(), newIndex);

    runMachine (oldMachine, oldPart);
    runMachine (newMachine, newPart);

    auto expected = oldPart;

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto rising = static_cast<float> (i) / static_cast<float> (blockSize);
            expected.setSample (ch, i, oldPart.getSample (ch, i) * (1.0f - rising) + newPart.getSample (ch, i) * rising);
        }
    }

    ASSERT_GT (testhelpers::maxDifference (oldPart, newPart), 1e-3f);
    runDcBlocker (dcBlocker, expected);
    EXPECT_LT (testhelpers::maxDifference (viaBank, expected), 1e-6f);

    // The first sample is exactly the old machine's (gain 1, the new one's gain 0).
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (viaBank.getSample (ch, 0), expected.getSample (ch, 0));

    // The block after the switch is the new machine's alone.
    auto next = blockOf (11), nextModel = blockOf (11);
    runBlock (bank, next, newIndex);
    runMachine (newMachine, nextModel);
    runDcBlocker (dcBlocker, nextModel);
    EXPECT_LT (testhelpers::maxDifference (next, nextModel), 1e-6f);
}

TEST (TapeProcessor, FirstBlockAfterPrepareNeverCrossFades)
{
    const auto signal = testhelpers::makeNoise (2, blockSize, 0.5f, 5);

    TapeProcessor switched;
    ASSERT_TRUE (testhelpers::prepareLoaded (switched, rate, blockSize));
    auto warmUp = testhelpers::makeNoise (2, blockSize, 0.5f, 9);
    runBlock (switched, warmUp, 0);

    select (switched, buttonsFor (7));
    ASSERT_TRUE (testhelpers::prepareLoaded (switched, rate, blockSize));
    EXPECT_EQ (switched.getPreviousIndex(), 7);

    TapeProcessor direct;
    select (direct, buttonsFor (7));
    ASSERT_TRUE (testhelpers::prepareLoaded (direct, rate, blockSize));

    auto a = signal, b = signal;
    runBlock (switched, a, 7);
    runBlock (direct, b, 7);
    EXPECT_TRUE (testhelpers::bitIdentical (a, b));
}

TEST (TapeProcessor, MonoBufferUsesOnlyTheFirstChannel)
{
    TapeProcessor bank;
    ASSERT_TRUE (testhelpers::prepareLoaded (bank, rate, 512));

    auto mono = testhelpers::makeSine (1, 512, 440.0, rate, 0.5f);

    for (int n = 0; n < 8; ++n)
        runBlock (bank, mono, n < 4 ? 0 : 6); // includes a switch block

    EXPECT_GT (mono.getMagnitude (0, 0, 512), 0.0f);

    for (const auto index : { 0, 6 })
    {
        EXPECT_NE (bank.getMachine (index).getHysteresis (0).getLastMagnetisation(), 0.0);
        EXPECT_EQ (bank.getMachine (index).getHysteresis (1).getLastMagnetisation(), 0.0);
    }
}

// A constant input leaves the bank as a transient that dies away. What remains is single-precision
// round-off noise from inside the machine, some -70 dBFS for a 0.5 input, with no DC in it.
TEST (TapeProcessor, ConstantInputDecaysToZero)
{
    TapeProcessor bank;
    ASSERT_TRUE (testhelpers::prepareLoaded (bank, rate, 512));

    juce::AudioBuffer<float> block (2, 512);
    float firstPeak = 0.0f, lastPeak = 0.0f;
    double lastSum = 0.0;
    constexpr int numBlocks = 300; // 3.2 s
    constexpr int lastBlocks = 94; // the last second

    for (int n = 0; n < numBlocks; ++n)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (block.getWritePointer (ch), 0.5f, 512);

        runBlock (bank, block, 0);

        if (n < 10)
            firstPeak = juce::jmax (firstPeak, block.getMagnitude (0, 512));

        if (n >= numBlocks - lastBlocks)
        {
            lastPeak = juce::jmax (lastPeak, block.getMagnitude (0, 512));

            for (int i = 0; i < 512; ++i)
                lastSum += static_cast<double> (block.getSample (0, i));
        }
    }

    EXPECT_GT (firstPeak, 0.1f);
    EXPECT_LT (lastPeak, 1e-3f);
    EXPECT_LT (std::abs (lastSum / (lastBlocks * 512)), 1e-5);
}
