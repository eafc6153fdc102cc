#include "response/response_screen_state.h"

#include "common/number_format.h"

#include "await.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"
#include "qt_printers.h"
#include "sweep_device.h"

#include <gtest/gtest.h>

#include <optional>

namespace vesk {
namespace {

struct ResponseScreenStateTest : ::testing::Test {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ctx;
    std::shared_ptr<test::SweepDevice> device = std::make_shared<test::SweepDevice>();
    int closed = 0;
    std::optional<DeviceParams> paramsWhenClosed;
    std::unique_ptr<ResponseScreenState> state;

    ResponseScreenStateTest() {
        test::setUpOtherwise(*device);
        state = std::make_unique<ResponseScreenState>(ctx.context,
                                                      ResponseRoute{device, [this] {
                                                                        ++closed;
                                                                        paramsWhenClosed = params();
                                                                    }});
        state->setPoints(6);
    }
    DeviceParams params() { return test::await(device->fetchParams()).value(); }
    void runUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 100000 && !done(); ++i)
            clock.advance(10);
        ASSERT_TRUE(done());
    }
    void sweepToTheEnd() {
        state->startOrStop();
        runUntil([&] { return !state->running(); });
    }
};

TEST_F(ResponseScreenStateTest, AFailedSweepSaysSoKeepsItsPointsAndBecomesTheComparison) {
    device->failingTrace = 5;
    sweepToTheEnd();
    ASSERT_EQ(ctx.presenter.notices.size(), 1);
    EXPECT_EQ(ctx.presenter.notices.back(),
              "The sweep stopped: no answer within the time limit. The points measured so far "
              "are kept.");
    const std::vector<ResponsePoint> first = state->points();
    ASSERT_FALSE(first.empty());
    ASSERT_LT(first.size(), 6u);

    device->failingTrace.reset();
    device->startOver();
    sweepToTheEnd();
    EXPECT_EQ(state->points().size(), 6u);
    ASSERT_EQ(state->previous().size(), first.size());
    EXPECT_EQ(state->previous().front().gainDb, first.front().gainDb);
    ASSERT_TRUE(state->readouts().passbandGainDb);
    EXPECT_NEAR(*state->readouts().passbandGainDb, -6.02, 0.05);
    EXPECT_EQ(state->readoutLines().front(),
              "Pass band: " + formatFixed(*state->readouts().passbandGainDb, 2) + " dB");
    EXPECT_EQ(closed, 0);
}

TEST_F(ResponseScreenStateTest, TheCursorFollowsTheNewestPointUntilMovedAndStaysOnTheCurve) {
    sweepToTheEnd();
    ASSERT_EQ(state->cursor(), 5);
    state->moveCursor(-2);
    EXPECT_EQ(state->cursor(), 3);
    state->moveCursor(-10);
    EXPECT_EQ(state->cursor(), 0);
    state->setCursor(99);
    EXPECT_EQ(state->cursor(), 5);
    const ResponsePoint& last = state->points().back();
    EXPECT_EQ(state->cursorText(), "10.0 kHz: " + formatFixed(last.gainDb, 2) + " dB, " +
                                       formatFixed(last.phaseDeg, 1) + "°");
}

// The last sweep outlives its screen: the next one shows it, with its settings, read-outs and
// cursor; a sweep the device fails before its first point leaves it as it was, and so does a
// calibration's sweep, which measures the inputs and not the circuit.
TEST_F(ResponseScreenStateTest, TheLastSweepIsKeptForTheNextScreenToShow) {
    const LastSweep last = std::make_shared<std::optional<SweepRecord>>();
    state = std::make_unique<ResponseScreenState>(ctx.context, ResponseRoute{device, {}, last});
    state->setPoints(4);
    state->setFramesPerPoint(2);
    state->setRoles(ChannelRoles::stimulusCh2);
    sweepToTheEnd();
    ASSERT_TRUE(*last);
    const SweepRecord kept = **last;
    EXPECT_TRUE(kept.settings == state->settings());
    ASSERT_EQ(kept.points.size(), 4u);
    EXPECT_TRUE(kept.points == state->points());

    state = std::make_unique<ResponseScreenState>(ctx.context, ResponseRoute{device, {}, last});
    EXPECT_TRUE(state->settings() == kept.settings) << "the fields show what was swept";
    EXPECT_TRUE(state->swept() == kept.settings);
    EXPECT_TRUE(state->points() == kept.points);
    ASSERT_TRUE(state->readouts().passbandGainDb);
    EXPECT_NEAR(*state->readouts().passbandGainDb, 6.02, 0.05) << "CH1 over CH2";
    EXPECT_EQ(state->cursor(), 3);

    device->startOver();
    device->failingTrace = 0;
    sweepToTheEnd();
    EXPECT_TRUE(state->points().empty());
    ASSERT_TRUE(*last);
    EXPECT_TRUE(**last == kept);

    device->failingTrace.reset();
    ctx.presenter.confirmAnswers.push_back(true);
    state->calibrate();
    runUntil([&] { return !state->calibrating(); });
    EXPECT_FALSE(state->points().empty()) << "the calibration swept";
    EXPECT_TRUE(**last == kept);
}

// The screen goes while a sweep runs: the sweep stops, puts the device's settings back, and only
// then does the oscilloscope get the device again.
TEST_F(ResponseScreenStateTest, ClosedMidSweepTheScopeGetsTheDeviceBackOnlyWithItsSettings) {
    const DeviceParams before = params();
    device->onTrace = [&](int n) {
        if (n == 4)
            state.reset();
    };
    state->startOrStop();
    runUntil([&] { return closed > 0; });
    EXPECT_EQ(closed, 1);
    ASSERT_TRUE(paramsWhenClosed);
    EXPECT_EQ(paramsWhenClosed->frequency, before.frequency);
    EXPECT_EQ(paramsWhenClosed->timebase(), before.timebase());
    EXPECT_EQ(paramsWhenClosed->ch2Pga, before.ch2Pga);
    EXPECT_EQ(paramsWhenClosed->channelSelection(), before.channelSelection());
    EXPECT_EQ(device->count(QStringLiteral("fetchTrace")), 5u);
    EXPECT_TRUE(ctx.presenter.notices.isEmpty());
}

} // namespace
} // namespace vesk
