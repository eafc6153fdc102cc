#include "signal/ranging.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesk {
namespace {

// A frame of both channels spans 256 samples of two tenths of a division: 51.2 divisions.
TEST(Ranging, PeriodsPerFrameCountTheTwoChannelFrame) {
    EXPECT_DOUBLE_EQ(periodsPerFrame(1000, 4), 1000 * 51.2 * 400e-6); // 20.48
    EXPECT_DOUBLE_EQ(periodsPerFrame(10, 8), 10 * 51.2 * 10e-3);
    EXPECT_DOUBLE_EQ(secondsPerDivision(0), 20e-6);
    EXPECT_DOUBLE_EQ(secondsPerDivision(5), 1e-3);
}

TEST(Ranging, FastestTimebaseWithTwoPeriods) {
    struct Case {
        double hertz;
        int timebase;
        bool fewPeriods;
    };
    const std::vector<Case> cases{
        {15258, 0, false},    // 15.6 periods at 20 us
        {1953.125, 0, false}, // exactly 2 periods at 20 us
        {1953, 1, false},     {1000, 1, false}, {500, 2, false},
        {100, 4, false},      {10, 7, false},   {3.90625, 8, false}, // exactly 2 periods at 10 ms
        {3.9, 8, true},       {0.3, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hertz);
        const TimebaseChoice choice = timebaseFor(c.hertz);
        EXPECT_EQ(choice.timebaseIndex, c.timebase);
        EXPECT_EQ(choice.fewPeriods, c.fewPeriods);
    }
    // Over the generator's range the choice holds two periods and the next faster one does not.
    for (double f = 0.3; f < 15258; f *= 1.07) {
        const TimebaseChoice choice = timebaseFor(f);
        if (!choice.fewPeriods) {
            EXPECT_GE(periodsPerFrame(f, choice.timebaseIndex), 2.0) << f;
        }
        if (choice.timebaseIndex > 0) {
            EXPECT_LT(periodsPerFrame(f, choice.timebaseIndex - 1), 2.0) << f;
        }
    }
}

// The screen shows 25.6 divisions of time; the automatic set-up wants 2 to 5 periods on it.
TEST(Ranging, TimebaseShowingTwoToFivePeriods) {
    EXPECT_EQ(timebaseShowing(1000).timebaseIndex, 2); // 2.56 periods at 100 us
    EXPECT_EQ(timebaseShowing(50).timebaseIndex, 6);   // 2.56 periods at 2 ms
    EXPECT_TRUE(timebaseShowing(5).fewPeriods);        // 1.28 periods at 10 ms
    for (double f = 7.82; f < 9765; f *= 1.03) {
        const TimebaseChoice choice = timebaseShowing(f);
        ASSERT_FALSE(choice.fewPeriods) << f;
        EXPECT_GE(periodsShown(f, choice.timebaseIndex), minShownPeriods) << f;
        EXPECT_LE(periodsShown(f, choice.timebaseIndex), maxShownPeriods) << f;
    }
    EXPECT_EQ(timebaseShowing(15258).timebaseIndex, 0); // 7.8 periods: nothing is faster
}

// A frame takes 51.2 divisions of time to acquire, and never less than 100 ms.
TEST(Ranging, FrameIntervalIsTheAcquisitionTimeOrAtLeast100ms) {
    EXPECT_EQ(frameIntervalMs(0), 100);
    EXPECT_EQ(frameIntervalMs(5), 100); // 51.2 ms
    EXPECT_EQ(frameIntervalMs(6), 103); // 102.4 ms
    EXPECT_EQ(frameIntervalMs(7), 205); // 204.8 ms
    EXPECT_EQ(frameIntervalMs(8), 512);
}

TEST(Ranging, GainStepFromTheFrameAtHand) {
    struct Case {
        const char* what;
        double min, max;
        int gain;
        GainDecision expected;
    };
    const std::vector<Case> cases{
        // +-600 counts at pot 5 fit at pot 10 (+-1200) but not at pot 20: measured as it is, the
        // next frame at the better step.
        {"room to spare", 1448, 2648, 2, {3, false, false, false}},
        {"already best", 848, 3248, 3, {3, false, false, false}},
        // Clipped at pot 50: taken as four times the swing seen, which fits at pot 10.
        {"clipped", 0, 4095, 5, {3, true, true, false}},
        {"clipped at one side", 1000, 4094, 1, {0, true, true, false}},
        {"clipped at the least sensitive step", 0, 4095, 0, {0, false, true, false}},
        {"small", 2042, 2054, 2, {7, true, false, true}},
        {"small at the most sensitive step", 2042, 2054, 7, {7, false, false, true}},
        // An offset counts: 2900 to 3300 at pot 5 would leave the range at pot 10.
        {"offset", 2900, 3300, 2, {2, false, false, false}},
        {"below zero", 1000, 2100, 4, {4, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GainDecision d = proposeGain(c.min, c.max, c.gain, 2048);
        EXPECT_EQ(d.gainIndex, c.expected.gainIndex);
        EXPECT_EQ(d.newFrame, c.expected.newFrame);
        EXPECT_EQ(d.clipped, c.expected.clipped);
        EXPECT_EQ(d.small, c.expected.small);
    }
}

} // namespace
} // namespace vesk
