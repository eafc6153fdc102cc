#include "device/mock_data_generator.h"
#include "device/scope_client.h"
#include "device/simulated_device.h"
#include "scope/scope_screen_state.h"
#include "settings/theme_manager.h"

#include "await.h"
#include "device_test.h"
#include "fake_device.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "frame_builder.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "steps.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

namespace vesk {
namespace {

using test::Route;

// An interleaved frame whose CH1 steps from 1000 to 3000 counts at the given sample (a rising
// crossing of 0 V), CH2 flat at 2048.
QByteArray steppingFrame(int stepAt) {
    std::array<std::uint16_t, 512> words{};
    for (int k = 0; k < 256; ++k) {
        words[static_cast<std::size_t>(2 * k)] = k * 2 >= stepAt ? 3000 : 1000;
        words[static_cast<std::size_t>(2 * k + 1)] = 2048;
    }
    return test::frameFromWords(words);
}

QByteArray flatFrame() {
    std::array<std::uint16_t, 512> words{};
    words.fill(1000);
    return test::frameFromWords(words);
}

class ScopeStateTest : public test::NetworkDeviceTest {
protected:
    test::LogCapture log;

    void SetUp() override {
        ThemeManager::instance().persistenceEnabled.set(false);
        device.setRoute("/api/v1/system/status", {.body = R"({"params": {"pga_ch1": 48}})"});
        device.setRoute("/api/v1/scope/trace",
                        {.body = steppingFrame(300), .contentType = "application/octet-stream"});
    }
    void TearDown() override { ThemeManager::instance().persistenceEnabled.set(false); }

    // Waits until the device received this many requests and every answer came back.
    void settle(std::size_t requests) {
        ASSERT_TRUE(device.waitForRequests(requests));
        ASSERT_TRUE(replies.waitFor(device.requests().size()));
    }
};

TEST_F(ScopeStateTest, OpeningSyncsStatusAndPollsEvery100ms) {
    ScopeScreenState scope(ctx.context, std::make_shared<ScopeClient>(device.address()));
    scope.open();
    settle(1);
    EXPECT_EQ(device.requestsTo("/api/v1/system/status").size(), 1u);
    EXPECT_EQ(scope.state().ch1ScaleIndex, 3); // from the status record
    EXPECT_TRUE(scope.state().triggerLineVisible);

    clock.advance(99);
    EXPECT_TRUE(device.requestsTo("/api/v1/scope/trace").empty());
    clock.advance(1);
    settle(2);
    EXPECT_EQ(scope.state().triggerIndex, 300);
    EXPECT_EQ(scope.state().ch1Trace.size(), 256u);

    clock.advance(900); // trigger line fades after a second
    EXPECT_FALSE(scope.state().triggerLineVisible);
    for (int tick = 0; tick < 90; ++tick) { // every frame answered before the next is asked for
        ASSERT_TRUE(replies.waitUntilIdle());
        clock.advance(100);
    }
    EXPECT_TRUE(test::spinUntil([&] {
        return device.requestsTo("/api/v1/system/status").size() == 2;
    })); // the next sync, ten seconds after the first
}

TEST_F(ScopeStateTest, RunStopSteppingAndSingleShot) {
    ScopeScreenState scope(ctx.context, std::make_shared<ScopeClient>(device.address()));
    scope.open();
    EXPECT_TRUE(scope.isPolling());
    scope.toggleFetching();
    EXPECT_EQ(scope.state().fetchMode, FetchMode::single);
    EXPECT_TRUE(scope.isPolling());
    scope.toggleFetching();
    EXPECT_EQ(scope.state().fetchMode, FetchMode::pause);
    EXPECT_FALSE(scope.isPolling());
    scope.toggleFetching();
    EXPECT_EQ(scope.state().fetchMode, FetchMode::play);
    EXPECT_TRUE(scope.isPolling());
    scope.toggleFetching(); // single again

    // Frames without a trigger leave the display alone and polling goes on.
    device.setRoute("/api/v1/scope/trace", {.body = flatFrame()});
    clock.advance(100);
    settle(2);
    EXPECT_TRUE(scope.state().ch1Trace.empty());
    EXPECT_EQ(scope.state().fetchMode, FetchMode::single);
    EXPECT_TRUE(scope.isPolling());

    // The first triggered frame is shown and ends in pause.
    device.setRoute("/api/v1/scope/trace", {.body = steppingFrame(200)});
    clock.advance(100);
    settle(3);
    EXPECT_EQ(scope.state().triggerIndexInWindow, 128);
    EXPECT_EQ(scope.state().fetchMode, FetchMode::pause);
    EXPECT_FALSE(scope.isPolling());
}

TEST_F(ScopeStateTest, OverlappingRequestsNeverLetAnOlderFrameReplaceANewerOne) {
    ThemeManager::instance().persistenceEnabled.set(true);
    ScopeScreenState scope(ctx.context, std::make_shared<ScopeClient>(device.address()));
    scope.open();
    settle(1);
    // The first request is answered last.
    device.setRoute("/api/v1/scope/trace", {.body = steppingFrame(300), .delayMs = 400});
    clock.advance(100);
    ASSERT_TRUE(device.waitForRequests(2));
    device.setRoute("/api/v1/scope/trace", {.body = steppingFrame(200), .delayMs = 150});
    clock.advance(100);
    settle(3);
    EXPECT_EQ(scope.state().triggerIndex, 200);
    EXPECT_EQ(scope.state().ch1PersistenceHistory.size(), 1u); // the late answer was dropped

    // Equal delays: every answer is taken, in order.
    device.setRoute("/api/v1/scope/trace", {.body = steppingFrame(300), .delayMs = 100});
    for (int i = 0; i < 3; ++i)
        clock.advance(100);
    settle(6);
    EXPECT_EQ(scope.state().triggerIndex, 300);
    EXPECT_EQ(scope.state().ch1PersistenceHistory.size(), 4u);
}

TEST_F(ScopeStateTest, ASingleShotIsNotReplacedByAnswersAskedForBeforeIt) {
    ScopeScreenState scope(ctx.context, std::make_shared<ScopeClient>(device.address()));
    scope.open();
    settle(1);
    // An untriggered answer is on its way when the user asks for a single shot.
    device.setRoute("/api/v1/scope/trace", {.body = flatFrame(), .delayMs = 400});
    clock.advance(100);
    ASSERT_TRUE(device.waitForRequests(2));
    scope.toggleFetching();
    device.setRoute("/api/v1/scope/trace", {.body = steppingFrame(200), .delayMs = 150});
    clock.advance(100);
    settle(3);
    EXPECT_EQ(scope.state().fetchMode, FetchMode::pause);
    EXPECT_EQ(scope.state().triggerIndex, 200);
    EXPECT_EQ(scope.state().triggerIndexInWindow, 128);

    // The same with a manual pause: what is held stays.
    scope.toggleFetching(); // play
    device.setRoute("/api/v1/scope/trace", {.body = steppingFrame(300), .delayMs = 150});
    clock.advance(100);
    ASSERT_TRUE(device.waitForRequests(4));
    scope.toggleFetching(); // single
    scope.toggleFetching(); // pause
    settle(4);
    EXPECT_EQ(scope.state().triggerIndex, 200);
}

TEST_F(ScopeStateTest, FailuresAreLoggedAndTheDisplayStays) {
    ScopeScreenState scope(ctx.context, std::make_shared<ScopeClient>(device.address()));
    scope.open();
    clock.advance(100);
    settle(2);
    const auto shown = scope.state().ch1Trace;

    device.setRoute("/api/v1/scope/trace", {.body = QByteArray(1022, 'x')});
    clock.advance(100);
    settle(3);
    device.setRoute("/api/v1/scope/trace", {.status = 503, .body = steppingFrame(100)});
    clock.advance(100);
    settle(4);
    EXPECT_EQ(scope.state().ch1Trace, shown);
    const auto errors = log.linesStartingWith("Fetch Error: ");
    ASSERT_EQ(errors.size(), 1);

    // A status record with one bad field changes nothing.
    device.setRoute("/api/v1/system/status",
                    {.body = R"({"params": {"frequency_hz": 5, "scope_channel": 5}})"});
    QSignalSpy controls(&scope, &ScopeScreenState::controlsChanged);
    test::await(scope.syncDeviceStatus());
    EXPECT_EQ(log.linesStartingWith("Status sync error: ").size(), 1);
    EXPECT_EQ(controls.count(), 0);
}

TEST_F(ScopeStateTest, ClosingStopsEverythingAndLateAnswersChangeNothing) {
    device.setRoute("/api/v1/scope/trace", {.body = steppingFrame(300), .delayMs = 100});
    ScopeScreenState scope(ctx.context, std::make_shared<ScopeClient>(device.address()));
    QSignalSpy frames(&scope, &ScopeScreenState::frameChanged);
    QSignalSpy controls(&scope, &ScopeScreenState::controlsChanged);
    scope.open();
    clock.advance(100);
    ASSERT_TRUE(device.waitForRequests(2));
    scope.close();
    EXPECT_FALSE(scope.isPolling());
    const int before = frames.count() + controls.count();
    const auto requests = device.requests().size();
    ASSERT_TRUE(replies.waitFor(requests)); // the answers in flight arrive
    clock.advance(20000);                   // no poll, status or fade tick follows
    EXPECT_EQ(frames.count() + controls.count(), before);
    EXPECT_TRUE(scope.state().ch1Trace.empty());
    EXPECT_EQ(device.requests().size(), requests);
}

TEST_F(ScopeStateTest, TurningPersistenceOffEmptiesTheHistories) {
    ThemeManager::instance().persistenceEnabled.set(true);
    ScopeScreenState scope(ctx.context, std::make_shared<SimulatedDevice>());
    scope.open();
    for (int i = 0; i < 3; ++i)
        clock.advance(100);
    EXPECT_EQ(scope.state().ch1PersistenceHistory.size(), 3u);
    ThemeManager::instance().persistenceEnabled.set(false);
    EXPECT_TRUE(scope.state().ch1PersistenceHistory.empty());
    EXPECT_TRUE(scope.state().ch2PersistenceHistory.empty());
    scope.close();
    ThemeManager::instance().persistenceEnabled.set(true); // no listener left
}

TEST_F(ScopeStateTest, ScaleCommandsCarryThePotValue) {
    ScopeScreenState scope(ctx.context, std::make_shared<ScopeClient>(device.address()));
    scope.updateVerticalScale(1, test::gainStep(3));
    scope.updateVerticalScale(2, test::gainStep(7));
    ASSERT_TRUE(device.waitForRequests(2));
    QStringList targets;
    for (const auto& r : device.requests())
        targets << r.rawTarget;
    targets.sort();
    EXPECT_EQ(targets, QStringList({"/api/v1/digital_pot/ch1?value=10",
                                    "/api/v1/digital_pot/ch2?value=200"}));
    ASSERT_TRUE(replies.waitFor(2));
}

TEST_F(ScopeStateTest, AFrameRepaintsWithoutAControlChange) {
    ScopeScreenState scope(ctx.context, std::make_shared<ScopeClient>(device.address()));
    scope.open();
    settle(1);
    QSignalSpy frames(&scope, &ScopeScreenState::frameChanged);
    QSignalSpy controls(&scope, &ScopeScreenState::controlsChanged);
    clock.advance(100);
    settle(2);
    EXPECT_EQ(frames.count(), 1);
    EXPECT_EQ(controls.count(), 0);
    scope.onMathModePressed();
    EXPECT_EQ(controls.count(), 1);
}

// A setting of the scope that the device did not take, even when sent once more, is told in a
// notice, and the status is read again so that the display shows what the device has; a command
// taken the second time says nothing.
TEST_F(ScopeStateTest, ASettingTheDeviceDidNotTakeIsToldAndTheDeviceValueShown) {
    const QSizeF area(800, 700);
    device.setRoute("/api/v1/system/status",
                    {.body = R"({"params": {"pga_ch1": 48, "pga_ch2": 32, "sampling_rate": 20,
                                            "scope_channel": 0}})"});
    ScopeScreenState scope(ctx.context, std::make_shared<ScopeClient>(device.address()));
    scope.open();
    settle(1);
    scope.toggleFetching(); // single
    scope.toggleFetching(); // pause: no frames in the way
    const struct {
        const char* path;
        std::function<void()> change;
        const char* notice;
    } cases[] = {
        {"/api/v1/digital_pot/ch1", [&] { scope.setVoltsPerDiv(1, test::gainStep(6)); },
         "CH1 range could not be set: HTTP status 500"},
        {"/api/v1/digital_pot/ch2", [&] { scope.setVoltsPerDiv(2, test::gainStep(6)); },
         "CH2 range could not be set: HTTP status 500"},
        {"/api/v1/scope/sampling_rate",
         [&] {
             scope.onUIModeSelected(UIMode::scale);
             scope.handleTapDown({780, 350}, area); // right: the next time base
             scope.onUIModeSelected(UIMode::trigger);
         },
         "Time base could not be set: HTTP status 500"},
        {"/api/v1/scope/channel", [&] { scope.setChannelSelection(ChannelSelection::ch2); },
         "Channel selection could not be set: HTTP status 500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ctx.presenter.notices.clear();
        device.setRoute(c.path, {.status = 500});
        const std::size_t statusReads = device.requestsTo("/api/v1/system/status").size();
        c.change();
        ASSERT_TRUE(test::spinUntil(
            [&] { return device.requestsTo("/api/v1/system/status").size() == statusReads + 1; }));
        ASSERT_TRUE(replies.waitUntilIdle());
        EXPECT_EQ(device.requestsTo(c.path).size(), 2u);
        EXPECT_EQ(ctx.presenter.notices, QStringList{c.notice});
        // The device still reports what it had.
        EXPECT_EQ(scope.state().ch1ScaleIndex, 3);
        EXPECT_EQ(scope.state().ch2ScaleIndex, 2);
        EXPECT_EQ(scope.state().timebaseIndex, 4);
        EXPECT_EQ(scope.state().channelSelection, ChannelSelection::both);
    }

    // Lost once, taken the second time.
    device.setRoute("/api/v1/digital_pot/ch1", {.mode = Route::Mode::hang});
    ctx.presenter.notices.clear();
    const std::size_t sent = device.requests().size();
    scope.setVoltsPerDiv(1, test::gainStep(5));
    ASSERT_TRUE(device.waitForRequests(sent + 1));
    device.setRoute("/api/v1/digital_pot/ch1", {.body = "{}"});
    clock.advance(Device::controlTimeLimitMs);
    ASSERT_TRUE(
        test::spinUntil([&] { return device.requestsTo("/api/v1/digital_pot/ch1").size() == 4; }));
    ASSERT_TRUE(replies.waitUntilIdle());
    EXPECT_TRUE(ctx.presenter.notices.isEmpty());
    EXPECT_EQ(scope.state().ch1ScaleIndex, 5);
}

// An answer to a trace request sent before a change of what the device takes frames with (a gain,
// the time base, the channel selection; from the user, the multimeter or a status sync) is
// dropped; the next frame is read with the settings it was asked for with. (The multimeter's
// ranges change the gains through setScaleIndex: tests/root has the V cycle.)
TEST_F(ScopeStateTest, AFrameAskedForUnderOtherSettingsIsDropped) {
    const QSizeF area(800, 700);
    const struct {
        const char* name;
        std::function<void(ScopeScreenState&)> change;
        bool dropped;
    } cases[] = {
        {"CH1 gain", [](ScopeScreenState& s) { s.setVoltsPerDiv(1, test::gainStep(5)); }, true},
        {"CH2 gain", [](ScopeScreenState& s) { s.setVoltsPerDiv(2, test::gainStep(0)); }, true},
        {"time base",
         [&](ScopeScreenState& s) {
             s.onUIModeSelected(UIMode::scale);
             s.handleTapDown({20, 350}, area); // left: the time base before
         },
         true},
        {"channel selection",
         [](ScopeScreenState& s) { s.setChannelSelection(ChannelSelection::ch1); }, true},
        {"a status sync with other gains",
         [&](ScopeScreenState& s) {
             device.setRoute("/api/v1/system/status",
                             {.body = R"({"params": {"pga_ch1": 0, "sampling_rate": 500}})"});
             const std::size_t sent = device.requests().size();
             s.syncDeviceStatus();
             ASSERT_TRUE(device.waitForRequests(sent + 1));
             ASSERT_TRUE(test::spinUntil([&] { return s.state().ch1ScaleIndex == 0; }));
         },
         true},
        {"an offset and the math trace",
         [](ScopeScreenState& s) {
             s.onMathModePressed();
             s.onUIModeSelected(UIMode::offset);
             s.handlePanStart({400, 400}, {800, 700});
             s.handlePanUpdate({400, 300}, {800, 700});
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopeScreenState scope(ctx.context, std::make_shared<ScopeClient>(device.address()));
        const std::size_t sent = device.requests().size();
        scope.open();
        settle(sent + 1);
        device.setRoute("/api/v1/scope/trace", {.body = steppingFrame(300), .delayMs = 200});
        clock.advance(100);
        ASSERT_TRUE(device.waitForRequests(sent + 2));
        c.change(scope);
        ASSERT_TRUE(replies.waitUntilIdle());
        EXPECT_EQ(scope.state().hasFrame(), !c.dropped);

        device.setRoute("/api/v1/scope/trace", {.body = steppingFrame(300)});
        clock.advance(100);
        ASSERT_TRUE(replies.waitUntilIdle());
        ASSERT_TRUE(scope.state().hasFrame());
        EXPECT_EQ(scope.state().capture.ch1ScaleIndex, scope.state().ch1ScaleIndex);
        EXPECT_EQ(scope.state().capture.ch2ScaleIndex, scope.state().ch2ScaleIndex);
        EXPECT_EQ(scope.state().capture.timebaseIndex, scope.state().timebaseIndex);
        scope.close();
        device.setRoute("/api/v1/system/status", {.body = R"({"params": {"pga_ch1": 48}})"});
    }

    // A command and a trace request reach the device in either order: a frame asked for after the
    // change but before the device confirmed the gain may still have been taken without it.
    ScopeScreenState scope(ctx.context, std::make_shared<ScopeClient>(device.address()));
    const std::size_t sent = device.requests().size();
    scope.open();
    settle(sent + 1);
    device.setRoute("/api/v1/digital_pot/ch1", {.body = "{}", .delayMs = 200});
    device.setRoute("/api/v1/scope/trace", {.body = steppingFrame(300), .delayMs = 400});
    scope.setVoltsPerDiv(1, test::gainStep(5));
    clock.advance(100);
    ASSERT_TRUE(replies.waitUntilIdle());
    EXPECT_FALSE(scope.state().hasFrame());
    clock.advance(100);
    ASSERT_TRUE(replies.waitUntilIdle());
    EXPECT_TRUE(scope.state().hasFrame());
}

// Frames that come back after the device failed to answer for a while have the status read at
// once (a device that restarted has other gains); a frame missing now and then does not.
TEST_F(ScopeStateTest, FramesBackAfterAGapReadTheStatusAtOnce) {
    ScopeScreenState scope(ctx.context, std::make_shared<ScopeClient>(device.address()));
    scope.open();
    settle(1);
    const struct {
        int failedTicks;
        bool readsStatus;
    } cases[] = {{3, false}, {18, false}, {19, true}, {2, false}, {40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failedTicks);
        device.setRoute("/api/v1/scope/trace", {.status = 503});
        for (int i = 0; i < c.failedTicks; ++i) {
            ASSERT_TRUE(replies.waitUntilIdle());
            clock.advance(100);
        }
        ASSERT_TRUE(replies.waitUntilIdle());
        const std::size_t reads = device.requestsTo("/api/v1/system/status").size();
        device.setRoute("/api/v1/scope/trace", {.body = steppingFrame(300)});
        clock.advance(100);
        ASSERT_TRUE(replies.waitUntilIdle());
        EXPECT_EQ(device.requestsTo("/api/v1/system/status").size(),
                  reads + (c.readsStatus ? 1 : 0));
    }
}

// Cut frames are skipped; from the fifth on the user hears of it, once.
TEST_F(ScopeStateTest, IncompleteFramesAreToldOnceAfterTheFirstFew) {
    ScopeScreenState scope(ctx.context, std::make_shared<ScopeClient>(device.address()));
    scope.open();
    settle(1);
    const QString notice = "Some frames from the device arrive incomplete; they are skipped.";
    for (int i = 1; i <= 30; ++i) {
        // Every third frame is whole: the chart never falls silent.
        device.setRoute("/api/v1/scope/trace",
                        {.body = i % 3 == 0 ? steppingFrame(300) : QByteArray(700, 'x')});
        clock.advance(100);
        ASSERT_TRUE(replies.waitUntilIdle());
        const int shortSoFar = i - i / 3;
        EXPECT_EQ(ctx.presenter.notices.count(notice), shortSoFar >= 5 ? 1 : 0) << i;
    }
    EXPECT_FALSE(scope.state().noDataSeconds.has_value());
    EXPECT_EQ(log.linesStartingWith("Fetch Error: ").size(), 20);
}

// While acquisition runs and no frame comes for 2 s, the state says so and why, each second;
// the first frame ends it, and a pause never shows it.
TEST_F(ScopeStateTest, AQuietDeviceIsShownWithTheReasonUntilTheNextFrame) {
    ScopeScreenState scope(ctx.context, std::make_shared<ScopeClient>(device.address()));
    scope.open();
    settle(1); // the device's gains are known before the first frame is asked for
    clock.advance(100);
    settle(2);
    const struct {
        Route route;
        const char* reason;
    } cases[] = {
        {{.status = 503}, "HTTP status 503"},
        {{.body = QByteArray(100, 'x')}, "frame too short"},
        {{.mode = Route::Mode::hang}, "no answer within the time limit"},
    };
    for (const auto& c : cases) {
        device.setRoute("/api/v1/scope/trace", c.route);
        // Hanging requests end at their 1 s limit on this clock; others are answered at once.
        const bool hangs = c.route.mode == Route::Mode::hang;
        for (int i = 0; i < 26; ++i) {
            if (!hangs) {
                ASSERT_TRUE(replies.waitUntilIdle(5000));
            }
            clock.advance(100);
        }
        EXPECT_EQ(scope.state().noDataSeconds, 2) << c.reason;
        EXPECT_EQ(scope.state().noDataReason, QString(c.reason));
        EXPECT_FALSE(scope.state().ch1Trace.empty()); // the last trace stays

        device.setRoute("/api/v1/scope/trace",
                        {.body = steppingFrame(300), .contentType = "application/octet-stream"});
        clock.advance(1000); // every hanging request reaches its limit
        ASSERT_TRUE(replies.waitUntilIdle(5000));
        clock.advance(100);
        ASSERT_TRUE(replies.waitUntilIdle(5000));
        EXPECT_FALSE(scope.state().noDataSeconds.has_value()) << c.reason;
    }
    device.setRoute("/api/v1/scope/trace", {.status = 500});
    scope.toggleFetching(); // single
    scope.toggleFetching(); // pause
    clock.advance(5000);
    EXPECT_FALSE(scope.state().noDataSeconds.has_value());
}

} // namespace
} // namespace vesk
