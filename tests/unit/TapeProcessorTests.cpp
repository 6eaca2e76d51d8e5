// SPDX-License-Identifier: GPL-3.0-or-later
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

namespace
{
    /** The bank driven block by block from a list of (first sample, machine index) choices,
        against a model made of separate machines and a separate DC blocker. Each model machine
        starts fresh where the bank first runs it and runs on from there, in the same blocks. */
    struct CrossFadeFixture
    {
        static constexpr int length = 4096;

        explicit CrossFadeFixture (int blockSizeToUse)
            : blockSize (blockSizeToUse)
        {
            EXPECT_TRUE (testhelpers::prepareLoaded (bank, rate, 1024));
            fadeLength = juce::roundToInt (TapeProcessor::switchFadeSeconds * rate);
            warmUp = juce::roundToInt (TapeProcessor::switchWarmUpSeconds * rate);
            signal = testhelpers::makeNoise (2, length, 0.5f, 3);
        }

        /** Runs the bank with the choices; returns its output. */
        juce::AudioBuffer<float> runBank (const std::vector<std::pair<int, int>>& choices)
        {
            auto out = signal;

            for (int start = 0; start < length; start += blockSize)
            {
                for (const auto& [at, index] : choices)
                    if (at == start)
                        select (bank, buttonsFor (index));

                juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, length - start));
                bank.applyBlockSettings();
                bank.process (block);
            }

            return out;
        }

        /** The output of a fresh machine that starts running at `from`, in the bank's blocks
            (zero before it starts). */
        juce::AudioBuffer<float> runMachineFrom (TapeType type, TapeSpeed speed, int from)
        {
            TapeTypeProcessor machine (type, speed);
            EXPECT_TRUE (testhelpers::prepareLoaded (machine, rate, 1024));
            juce::AudioBuffer<float> out (2, length);
            out.clear();

            for (int start = from; start < length; start += blockSize)
            {
                const auto n = juce::jmin (blockSize, length - start);
                juce::AudioBuffer<float> block (2, n);

                for (int ch = 0; ch < 2; ++ch)
                    block.copyFrom (ch, 0, signal, ch, start, n);

                runMachine (machine, block);

                for (int ch = 0; ch < 2; ++ch)
                    out.copyFrom (ch, start, block, ch, 0, n);
            }

            return out;
        }

        /** Sum of machine outputs weighted per sample, then the DC blocker. */
        juce::AudioBuffer<float> mix (const std::vector<std::pair<const juce::AudioBuffer<float>*, std::vector<float>>>& parts)
        {
            juce::AudioBuffer<float> out (2, length);
            out.clear();

            for (const auto& [machineOut, weights] : parts)
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < length; ++i)
                        out.getWritePointer (ch)[i] += machineOut->getSample (ch, i) * weights[static_cast<size_t> (i)];

            DcBlocker dcBlocker;
            prepareDcBlocker (dcBlocker);
            runDcBlocker (dcBlocker, out);
            return out;
        }

        /** The share of a machine that starts fading in `position` samples after its warm-up
            ended: a raised cosine from 0 to 1 over the fade length. */
        float rise (int position) const
        {
            if (position <= 0)
                return 0.0f;

            if (position >= fadeLength)
                return 1.0f;

            return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * static_cast<float> (position) / static_cast<float> (fadeLength));
        }

        /** The share of a machine chosen at `at`: silent through the warm-up, then rising. */
        std::vector<float> risingFrom (int at) const
        {
            std::vector<float> w (length, 0.0f);

            for (int i = 0; i < length; ++i)
                w[static_cast<size_t> (i)] = rise (i - at - warmUp);

            return w;
        }

        static std::vector<float> minus (float a, const std::vector<float>& w)
        {
            auto out = w;

            for (auto& x : out)
                x = a - x;

            return out;
        }

        int blockSize;
        int fadeLength = 0;
        int warmUp = 0;
        TapeProcessor bank;
        juce::AudioBuffer<float> signal;
    };
} // namespace

// A switch fades over a fixed time whatever the block size, both machines running during it: the
// new machine starts from empty buffers and runs unheard through a short warm-up, then the two
// cross-fade along a raised cosine, then the blocker.
TEST (TapeProcessor, SwitchCrossFadesOverAFixedTimeAcrossBlocks)
{
    for (const auto blockSize : { 16, 64, 512 })
    {
        SCOPED_TRACE (blockSize);
        CrossFadeFixture f (blockSize);
        const auto at = 4 * blockSize;
        const auto viaBank = f.runBank ({ { 0, 0 }, { at, 1 } }); // machine A, then machine C

        const auto a = f.runMachineFrom (TapeType::type0, TapeSpeed::speed0, 0);
        const auto c = f.runMachineFrom (TapeType::type1, TapeSpeed::speed0, at);
        const auto rising = f.risingFrom (at);
        const auto expected = f.mix ({ { &a, CrossFadeFixture::minus (1.0f, rising) }, { &c, rising } });

        EXPECT_LT (testhelpers::maxDifference (viaBank, expected), 1e-5f);
        EXPECT_EQ (f.bank.getPreviousIndex(), 1);
        EXPECT_FALSE (f.bank.isFading());

        // The switch block starts on the old machine alone.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (viaBank.getSample (ch, at), f.mix ({ { &a, std::vector<float> (CrossFadeFixture::length, 1.0f) } }).getSample (ch, at), 1e-6f);
    }
}

TEST (TapeProcessor, SwitchingBackDuringAFadeTurnsItRound)
{
    // A to C, and back to A a little way into the fade: A's share dips and climbs back along the
    // same curve, with no jump in either machine's gain.
    CrossFadeFixture f (64);
    const auto at = 256;
    const auto back = at + 320;
    const auto viaBank = f.runBank ({ { 0, 0 }, { at, 1 }, { back, 0 } });

    const auto a = f.runMachineFrom (TapeType::type0, TapeSpeed::speed0, 0);
    const auto c = f.runMachineFrom (TapeType::type1, TapeSpeed::speed0, at);
    const auto reached = back - at - f.warmUp; // fade position of C when A is chosen again
    ASSERT_GT (reached, 0);
    std::vector<float> shareOfA (CrossFadeFixture::length);

    for (int i = 0; i < CrossFadeFixture::length; ++i)
        shareOfA[static_cast<size_t> (i)] = i < back ? 1.0f - f.rise (i - at - f.warmUp) : f.rise (f.fadeLength - reached + i - back);

    const auto expected = f.mix ({ { &a, shareOfA }, { &c, CrossFadeFixture::minus (1.0f, shareOfA) } });
    EXPECT_LT (testhelpers::maxDifference (viaBank, expected), 1e-5f);
    EXPECT_EQ (f.bank.getPreviousIndex(), 0);
    EXPECT_FALSE (f.bank.isFading());
}

TEST (TapeProcessor, AThirdChoiceDuringAFadeFollowsOnceTheFadeIsOver)
{
    // A to C, then E while that fade runs: the fade to C completes, and the change to E starts
    // with the next block. Only two machines ever sound at once, and no gain jumps.
    CrossFadeFixture f (64);
    const auto at = 256;
    const auto viaBank = f.runBank ({ { 0, 0 }, { at, 1 }, { at + 320, 2 } });
    const auto next = at + (f.warmUp + f.fadeLength + 63) / 64 * 64;

    const auto a = f.runMachineFrom (TapeType::type0, TapeSpeed::speed0, 0);
    const auto c = f.runMachineFrom (TapeType::type1, TapeSpeed::speed0, at);
    const auto e = f.runMachineFrom (TapeType::type2, TapeSpeed::speed0, next);
    const auto toC = f.risingFrom (at);
    const auto toE = f.risingFrom (next);
    auto shareOfC = toC;

    for (int i = next; i < CrossFadeFixture::length; ++i)
        shareOfC[static_cast<size_t> (i)] = 1.0f - toE[static_cast<size_t> (i)];

    const auto expected = f.mix ({ { &a, CrossFadeFixture::minus (1.0f, toC) }, { &c, shareOfC }, { &e, toE } });
    EXPECT_LT (testhelpers::maxDifference (viaBank, expected), 1e-5f);
    EXPECT_EQ (f.bank.getPreviousIndex(), 2);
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
