#include "device/scope_client.h"
#include "device/simulated_device.h"
#include "scope/scope_screen_state.h"

#include "await.h"
#include "device_test.h"
#include "frame_builder.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

const QSizeF area(800, 700); // 7 divisions of 100 pixels

using test::Call;

class GestureTest : public test::DeviceTest {
protected:
    ScopeScreenState scope{ctx.context, device};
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
        MathMode mathMode;
        UIMode mode;
        int presses;
        GestureMode gesture;
        ScaleMode scale;
    } cases[] = {
        {MathMode::off, UIMode::offset, 1, GestureMode::offsetCh1, ScaleMode::off},
        {MathMode::off, UIMode::offset, 2, GestureMode::offsetCh2, ScaleMode::off},
        {MathMode::off, UIMode::offset, 3, GestureMode::offsetCh1, ScaleMode::off},
        {MathMode::ch2MinusCh1, UIMode::offset, 3, GestureMode::offsetMath, ScaleMode::off},
        {MathMode::ch2MinusCh1, UIMode::offset, 4, GestureMode::offsetCh1, ScaleMode::off},
        {MathMode::off, UIMode::scale, 3, GestureMode::trigger, ScaleMode::scaleCh1},
        {MathMode::ch1MinusCh2, UIMode::scale, 3, GestureMode::trigger, ScaleMode::scaleMath},
        {MathMode::off, UIMode::trigger, 2, GestureMode::trigger, ScaleMode::off},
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
    EXPECT_EQ(device->commands(), (std::vector<Call>{{"setTimebase", "1ms"},
                                                     {"setTimebase", "400us"},
                                                     {"setVerticalGain", "1, 2.5 V/div"},
                                                     {"setVerticalGain", "1, 1 V/div"},
                                                     {"setVerticalGain", "1, 500 mV/div"},
                                                     {"setTimebase", "200us"},
                                                     {"setTimebase", "400us"}}));
}

TEST_F(GestureTest, LimitsAndTheMathScaleSendNothing) {
    const ScopeState& s = scope.state();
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
    // Only the two steps to the limits.
    EXPECT_EQ(device->commands(),
              (std::vector<Call>{{"setVerticalGain", "1, 5 V/div"}, {"setTimebase", "10ms"}}));
}

TEST_F(GestureTest, SpectrumScaleTapsResetTheSpectrumScaleOnATimebaseChange) {
    const ScopeState& s = scope.state();
    device->answer("fetchTrace", {.value = ScopeClient::processRawData(test::frameFromWords({}))});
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
    EXPECT_EQ(device->commands(), (std::vector<Call>{{"setTimebase", "200us"}}));
}

TEST_F(GestureTest, ControlBarCallbacks) {
    scope.setChannelSelection(ChannelSelection::ch2);
    EXPECT_EQ(scope.state().channelSelection, ChannelSelection::ch2);
    EXPECT_EQ(device->commands(), (std::vector<Call>{{"setChannelSelection", "ch2"}}));
    scope.setTriggerChannel(2);
    scope.setTriggerEdge(false);
    EXPECT_EQ(scope.state().triggerChannel, 2);
    EXPECT_FALSE(scope.state().isRisingEdge);

    // Measurement modes wrap after 2 without math and after 3 with it; switching math off keeps
    // measureMode 3 until the next press.
    std::vector<MeasureMode> seen;
    for (int i = 0; i < 4; ++i) {
        scope.onMeasureModePressed();
        seen.push_back(scope.state().measureMode);
    }
    EXPECT_EQ(seen, std::vector<MeasureMode>(
                        {MeasureMode::ch1, MeasureMode::ch2, MeasureMode::off, MeasureMode::ch1}));
    scope.onMathModePressed();
    scope.onMeasureModePressed();
    scope.onMeasureModePressed();
    EXPECT_EQ(scope.state().measureMode, MeasureMode::math);
    for (int i = 0; i < 3; ++i)
        scope.onMathModePressed();
    EXPECT_EQ(scope.state().mathMode, MathMode::off);
    EXPECT_EQ(scope.state().measureMode, MeasureMode::math);
    scope.onMeasureModePressed();
    EXPECT_EQ(scope.state().measureMode, MeasureMode::ch1);
    // Nothing else was sent.
    EXPECT_EQ(device->commands(), (std::vector<Call>{{"setChannelSelection", "ch2"}}));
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
