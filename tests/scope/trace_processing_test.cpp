#include "scope/trace_processing.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

std::vector<float> flat(float value, std::size_t n = 512) {
    return std::vector<float>(n, value);
}

// A frame that is low (1000) and steps up to 3000 at the given index.
std::vector<float> stepAt(int index, float low = 1000, float high = 3000) {
    std::vector<float> v(512, low);
    for (int i = index; i < 512; ++i)
        v[static_cast<std::size_t>(i)] = high;
    return v;
}

TEST(FrameProcessing, LateTriggerShowsTheLastWindow) {
    ScopeState state; // level 0 V = 2048 counts, position 128
    const auto ch1 = stepAt(500);
    ASSERT_TRUE(processFrame(state, ch1, {}, ch1, false));
    EXPECT_EQ(state.triggerIndex, 500);
    EXPECT_EQ(state.triggerIndexInWindow, 244); // window starts at 256
    ASSERT_EQ(state.ch1Trace.size(), 256u);
    EXPECT_TRUE(state.ch2Trace.empty());
    EXPECT_EQ(state.ch1Raw.size(), 512u);
    // 1000 counts at 1 V/div: 11 x (1000 - 2048) x 0.00073242187 / 5
    EXPECT_NEAR(state.ch1Trace[0].y(), 11 * (1000 - 2048) * 0.00073242187 / 5, 1e-12);
}

TEST(FrameProcessing, ClipLimitsAndChannelSelection) {
    const struct {
        float sample;
        bool clips;
    } limits[] = {{4094, true}, {4093, false}, {25, false}, {24, true}};
    for (const auto& l : limits) {
        ScopeState state;
        auto ch1 = flat(2048);
        ch1[130] = l.sample; // inside the untriggered window (start 128)
        processFrame(state, ch1, flat(2048), flat(0), false);
        EXPECT_EQ(state.clipping, l.clips) << l.sample;
        EXPECT_EQ(state.ch1ClipMarks.size(), l.clips ? 1u : 0u) << l.sample;
        if (l.clips) {
            EXPECT_EQ(state.ch1ClipMarks[0].x(), 2.0);
        }
    }

    // CH2 only: an out-of-range CH1 sample does not set the flag on acceptance...
    ScopeState state;
    state.channelSelection = ChannelSelection::ch2;
    state.fetchMode = FetchMode::pause;
    auto ch1 = flat(2048);
    ch1[200] = 4095;
    processFrame(state, ch1, flat(2048), flat(2048), false);
    EXPECT_FALSE(state.clipping);
    EXPECT_EQ(state.ch1ClipMarks.size(), 1u); // marks are made all the same
    // ...but re-windowing looks at the window of both channels.
    rewindowHeldFrame(state, 0.5, 100);
    EXPECT_TRUE(state.clipping);
    EXPECT_EQ(state.triggerLevel, 0.5);
    EXPECT_EQ(state.triggerPosition, 100);
}

TEST(FrameProcessing, PersistenceKeepsTheEightPreviousWindows) {
    ScopeState state;
    for (int frame = 1; frame <= 10; ++frame)
        processFrame(state, flat(2048.0f + frame), flat(2048), flat(0), true);
    ASSERT_EQ(state.ch1PersistenceHistory.size(), 8u);
    ASSERT_EQ(state.ch2PersistenceHistory.size(), 8u);
    // Oldest first: the windows of frames 2 to 9.
    for (int k = 0; k < 8; ++k) {
        const double volts = countsToVolts(2048.0 + k + 2, state.ch1Calibration, 2);
        EXPECT_NEAR(state.ch1PersistenceHistory[static_cast<std::size_t>(k)][0].y(), volts, 1e-12);
    }
    const auto serial = state.persistenceSerial;
    processFrame(state, flat(2048), flat(2048), flat(0), false);
    EXPECT_TRUE(state.ch1PersistenceHistory.empty());
    EXPECT_TRUE(state.ch2PersistenceHistory.empty());
    EXPECT_GT(state.persistenceSerial, serial);
}

TEST(FrameProcessing, SingleModeDiscardsFramesWithoutTrigger) {
    ScopeState state;
    state.fetchMode = FetchMode::single;
    EXPECT_FALSE(processFrame(state, flat(1000), flat(1000), flat(1000), false));
    EXPECT_TRUE(state.ch1Trace.empty());
    const auto ch1 = stepAt(200);
    EXPECT_TRUE(processFrame(state, ch1, flat(1000), ch1, false));
    EXPECT_EQ(state.triggerIndexInWindow, 128);
}

TEST(FrameProcessing, RewindowingAHeldFrame) {
    ScopeState state;
    state.fetchMode = FetchMode::pause;
    const auto ch1 = stepAt(300);
    processFrame(state, ch1, ch1, ch1, false);
    ASSERT_EQ(state.triggerIndex, 300);
    rewindowHeldFrame(state, 1.0, 50);
    EXPECT_EQ(state.triggerIndex, 300); // not searched again
    EXPECT_EQ(state.triggerIndexInWindow, 50);
    EXPECT_EQ(state.ch1Trace.size(), 256u);

    // A frame without trigger is shifted by the new position: start 128 - 100 = 28.
    ScopeState untriggered;
    untriggered.fetchMode = FetchMode::pause;
    std::vector<float> ramp(512);
    for (int i = 0; i < 512; ++i)
        ramp[static_cast<std::size_t>(i)] = static_cast<float>(i);
    processFrame(untriggered, ramp, {}, flat(0), false);
    rewindowHeldFrame(untriggered, 0, 100);
    EXPECT_EQ(untriggered.triggerIndexInWindow, -1);
    EXPECT_NEAR(untriggered.ch1Trace[0].y(), countsToVolts(28, untriggered.ch1Calibration, 2),
                1e-12);

    ScopeState empty;
    rewindowHeldFrame(empty, 2.0, 30);
    EXPECT_EQ(empty.triggerLevel, 2.0);
    EXPECT_TRUE(empty.ch1Trace.empty());
}

TEST(FrameProcessing, TriggerLevelUsesTheSourceChannelsCalibration) {
    ScopeState state;
    state.triggerChannel = 1;
    state.triggerLevel = 1.0;
    state.ch1ScaleIndex = 3; // pot 10
    state.ch2Calibration.zeroCount = 0;
    EXPECT_NEAR(triggerLevelInCounts(state), 1.0 * 10 / (11 * 0.00073242187) + 2048, 1e-9);
}

TEST(MathTrace, ValuesAndShortTraces) {
    ScopeState state;
    state.mathScaleIndex = 3; // 0.5 V/div
    state.mathOffset = 0.5;
    state.ch1Trace = {{0, 1.0}, {1, 2.0}};
    state.ch2Trace = {{0, 3.0}};
    const struct {
        MathMode mode;
        double y0;
    } cases[] = {{MathMode::ch2MinusCh1, 2.0 / 0.5 + 0.5},
                 {MathMode::ch1MinusCh2, -2.0 / 0.5 + 0.5},
                 {MathMode::product, 3.0 / 0.5 + 0.5}};
    for (const auto& c : cases) {
        state.mathMode = c.mode;
        const PointList math = mathTrace(state);
        ASSERT_EQ(math.size(), 256u);
        EXPECT_DOUBLE_EQ(math[0].y(), c.y0) << static_cast<int>(c.mode);
        EXPECT_EQ(math[1], QPointF(1, 0)); // CH2 is shorter there
        EXPECT_EQ(math[255], QPointF(255, 0));
    }
}

} // namespace
} // namespace vesk
