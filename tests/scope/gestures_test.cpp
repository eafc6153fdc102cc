#include "device/simulated_device.h"
#include "scope/scope_screen_state.h"

#include "await.h"
#include "device_test.h"
#include "frame_builder.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

const QSizeF area(800, 700); // 7 divisions of 100 pixels

class GestureTest : public test::NetworkDeviceTest {
protected:
    ScopeScreenState scope{ctx.context, networkClient()};

    // What was sent; waits for the expected number of requests and their answers.
    QStringList sent(std::size_t expected) {
        device.waitForRequests(expected, 1000);
        replies.waitFor(device.requests().size(), 1000);
        QStringList out;
        for (const auto& r : device.requests())
            out << r.rawTarget;
        return out;
    }
};

TEST_F(GestureTest, TriggerPlacement) {
    scope.handleTapDown({400, 350}, area);
    EXPECT_DOUBLE_EQ(scope.state().triggerLevel, 0.0);
    EXPECT_DOUBLE_EQ(scope.state().triggerPosition, 128.0);

    // Top edge, CH1 at 1 V/div with offset 1: (7 - 3.5 - 1) x 1 = 2.5 V.
    scope.handleDoubleTap(); // nothing in trigger mode
    scope.shiftOffset(1);    // CH1 outside the offset mode
    scope.handleTapDown({0, 0}, area);
    EXPECT_DOUBLE_EQ(scope.state().triggerLevel, 2.5);
    EXPECT_DOUBLE_EQ(scope.state().triggerPosition, 10.0);
    scope.handlePanStart({800, 700}, area);
    EXPECT_DOUBLE_EQ(scope.state().triggerPosition, 246.0);
    EXPECT_DOUBLE_EQ(scope.state().triggerLevel, -4.5);

    // No layout yet: nothing.
    scope.handleTapDown({10, 10}, QSizeF());
    EXPECT_DOUBLE_EQ(scope.state().triggerPosition, 246.0);
}

TEST_F(GestureTest, TheTriggerLineFadesASecondAfterTheLastPlacement) {
    scope.handleTapDown({100, 100}, area);
    clock.advance(800);
    scope.handleTapDown({100, 100}, area);
    clock.advance(800);
    EXPECT_TRUE(scope.state().triggerLineVisible);
    clock.advance(200);
    EXPECT_FALSE(scope.state().triggerLineVisible);
}

TEST_F(GestureTest, ModeButtonsCycleTheirTargets) {
    const struct {
        int mathMode;
        UIMode mode;
        int presses;
        GestureMode gesture;
        ScaleMode scale;
    } cases[] = {
        {0, UIMode::offset, 1, GestureMode::offsetCh1, ScaleMode::off},
        {0, UIMode::offset, 2, GestureMode::offsetCh2, ScaleMode::off},
        {0, UIMode::offset, 3, GestureMode::offsetCh1, ScaleMode::off},
        {1, UIMode::offset, 3, GestureMode::offsetMath, ScaleMode::off},
        {1, UIMode::offset, 4, GestureMode::offsetCh1, ScaleMode::off},
        {0, UIMode::scale, 3, GestureMode::trigger, ScaleMode::scaleCh1},
        {2, UIMode::scale, 3, GestureMode::trigger, ScaleMode::scaleMath},
        {0, UIMode::trigger, 2, GestureMode::trigger, ScaleMode::off},
    };
    for (const auto& c : cases) {
        test::FakeContext context;
        ScopeScreenState s(context.context, std::make_shared<SimulatedDevice>());
        while (s.state().mathMode != c.mathMode)
            s.onMathModePressed();
        s.onUIModeSelected(UIMode::trigger);
        for (int i = 0; i < c.presses; ++i)
            s.onUIModeSelected(c.mode);
        EXPECT_EQ(s.state().gestureMode, c.gesture) << c.presses;
        EXPECT_EQ(s.state().scaleMode, c.scale) << c.presses;
        EXPECT_EQ(s.state().uiMode, c.mode);
    }
}

TEST_F(GestureTest, OffsetDragsAndDoubleTapReset) {
    scope.onUIModeSelected(UIMode::offset); // CH1
    scope.handleTapDown({400, 350}, area);  // a tap does nothing here
    EXPECT_DOUBLE_EQ(scope.state().triggerPosition, 128.0);
    scope.handlePanStart({400, 700}, area);
    scope.handlePanUpdate({100, 350}, area); // horizontal movement is ignored
    scope.handlePanUpdate({400, 0}, area);
    EXPECT_DOUBLE_EQ(scope.state().ch1Offset, 7.0);
    scope.handlePanEnd();
    scope.handlePanUpdate({400, 700}, area); // no drag running
    EXPECT_DOUBLE_EQ(scope.state().ch1Offset, 7.0);
    scope.handleDoubleTap();
    EXPECT_DOUBLE_EQ(scope.state().ch1Offset, 0.0);
}

TEST_F(GestureTest, ScaleTrianglesStepTheTargetAndTellTheDevice) {
    scope.onUIModeSelected(UIMode::scale); // CH1
    const struct {
        QPointF at;
        int timebase;
        int ch1Scale;
    } taps[] = {
        {{780, 350}, 5, 2}, // right: longer time per division
        {{20, 350}, 4, 2},  // left
        {{400, 20}, 4, 1},  // top: more volts per division
        {{400, 680}, 4, 2}, // bottom
        {{400, 350}, 4, 3}, // the centre lies on both diagonals: bottom
        {{200, 175}, 3, 3}, // on the top-left diagonal, upper half: left
        {{600, 175}, 4, 3}, // on the other diagonal, upper half: right
    };
    for (const auto& t : taps) {
        scope.handleTapDown(t.at, area);
        EXPECT_EQ(scope.state().timebaseIndex, t.timebase) << t.at.x() << "," << t.at.y();
        EXPECT_EQ(scope.state().ch1ScaleIndex, t.ch1Scale) << t.at.x() << "," << t.at.y();
    }
    const QStringList commands = sent(7);
    EXPECT_EQ(commands.size(), 7);
    EXPECT_TRUE(commands.contains("/api/v1/scope/sampling_rate?value=50"));
    EXPECT_TRUE(commands.contains("/api/v1/digital_pot/ch1?value=2"));
    EXPECT_TRUE(commands.contains("/api/v1/digital_pot/ch1?value=10"));
}

TEST_F(GestureTest, LimitsAndTheMathScaleSendNothing) {
    const ScopeState& s = scope.state();
    device.setRoute("/api/v1/digital_pot/ch1", {});
    device.setRoute("/api/v1/scope/sampling_rate", {});
    scope.onUIModeSelected(UIMode::scale);
    scope.stepVoltsPerDiv(1, 100);         // 5 V/div
    scope.stepTimebase(100);               // 10ms
    scope.handleTapDown({400, 20}, area);  // top at 5 V/div
    scope.handleTapDown({780, 350}, area); // right at 10ms
    scope.onMathModePressed();
    scope.onUIModeSelected(UIMode::scale);
    scope.onUIModeSelected(UIMode::scale); // math
    scope.handleTapDown({400, 680}, area);
    EXPECT_EQ(s.mathScaleIndex, 3);
    EXPECT_EQ(s.ch1ScaleIndex, 0);
    EXPECT_EQ(s.timebaseIndex, 8);
    EXPECT_EQ(sent(3).size(), 2); // the two steps to the limits
}

TEST_F(GestureTest, SpectrumScaleTapsResetTheSpectrumScaleOnATimebaseChange) {
    const ScopeState& s = scope.state();
    device.setRoute("/api/v1/scope/trace",
                    {.body = test::frameFromWords({}), .contentType = "application/octet-stream"});
    scope.open();
    scope.onUIModeSelected(UIMode::scale);
    scope.showAdvancedMode(AdvancedMode::fft);
    test::await(scope.fetchDataAndUpdate()); // a spectrum, and its scale
    ASSERT_TRUE(s.ch1SpectrumPeakDb.has_value());
    scope.handleTapDown({400, 680}, area); // bottom: dB zoom in
    EXPECT_EQ(s.mathScaleIndex, 3);
    EXPECT_EQ(s.ch1ScaleIndex, 2);
    EXPECT_TRUE(s.ch1SpectrumPeakDb.has_value());
    scope.handleTapDown({20, 350}, area); // left
    EXPECT_EQ(s.timebaseIndex, 3);
    EXPECT_FALSE(s.ch1SpectrumPeakDb.has_value());
    ASSERT_TRUE(device.waitForRequests(3)); // the status, the frame and the time base
    EXPECT_EQ(device.requestsTo("/api/v1/scope/sampling_rate").at(0).rawTarget,
              "/api/v1/scope/sampling_rate?value=10");
}

TEST_F(GestureTest, ControlBarCallbacks) {
    scope.setChannelSelection(2);
    EXPECT_EQ(scope.state().channelSelection, 2);
    EXPECT_EQ(sent(1), QStringList{"/api/v1/scope/channel?value=2"});
    scope.setTriggerChannel(2);
    scope.setTriggerEdge(false);
    EXPECT_EQ(scope.state().triggerChannel, 2);
    EXPECT_FALSE(scope.state().isRisingEdge);

    // Measurement modes wrap after 2 without math and after 3 with it; switching math off keeps
    // measureMode 3 until the next press.
    QList<int> seen;
    for (int i = 0; i < 4; ++i) {
        scope.onMeasureModePressed();
        seen << scope.state().measureMode;
    }
    EXPECT_EQ(seen, QList<int>({1, 2, 0, 1}));
    scope.onMathModePressed();
    scope.onMeasureModePressed();
    scope.onMeasureModePressed();
    EXPECT_EQ(scope.state().measureMode, 3);
    for (int i = 0; i < 3; ++i)
        scope.onMathModePressed();
    EXPECT_EQ(scope.state().mathMode, 0);
    EXPECT_EQ(scope.state().measureMode, 3);
    scope.onMeasureModePressed();
    EXPECT_EQ(scope.state().measureMode, 1);
    EXPECT_EQ(sent(1).size(), 1); // nothing else was sent
}

TEST_F(GestureTest, VCursorsBelongToTheMeasuredTarget) {
    scope.onMeasureModePressed(); // CH1
    scope.setCursorV1(2.0);
    scope.onMeasureModePressed(); // CH2
    scope.setCursorV2(-3.0);
    EXPECT_EQ(scope.state().cursorV1Ch1, 2.0);
    EXPECT_EQ(scope.state().cursorV2Ch2, -3.0);
    EXPECT_EQ(scope.measuredVCursors(), std::make_pair(1.0, -3.0));
    EXPECT_EQ(scope.state().cursorV1Math, 1.0);
}

} // namespace
} // namespace vesk
