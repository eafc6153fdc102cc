#include "device/mock_data_generator.h"
#include "device/scope_client.h"
#include "device/simulated_device.h"
#include "scope/scope_screen_state.h"
#include "settings/theme_manager.h"

#include "await.h"
#include "device_test.h"
#include "frame_builder.h"
#include "log_capture.h"
#include "recording_device.h"
#include "steps.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

namespace vesk {
namespace {

using test::Answer;
using test::Call;

// An interleaved frame whose CH1 steps from 1000 to 3000 counts at the given sample (a rising
// crossing of 0 V), CH2 flat at 2048.
QByteArray steppingFrame(int stepAt) {
    // k counts CH1/CH2 pairs while stepAt counts words, so a step at 300 goes high from pair 150,
    // which is word 300. An odd value takes effect at the next even word, because CH1 has only
    // even ones.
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

// The frames as the device hands them out.
Answer stepping(int stepAt) {
    return {.value = ScopeClient::processRawData(steppingFrame(stepAt))};
}
Answer flat() {
    return {.value = ScopeClient::processRawData(flatFrame())};
}
Answer status(const char* record) {
    return {.value = test::jsonObject(record)};
}
Answer failing(DeviceFailure failure, int delayMs = 0) {
    return {.failure = std::move(failure), .delayMs = delayMs};
}
const QString trace = QStringLiteral("fetchTrace");
const QString statusRead = QStringLiteral("fetchStatus");

class ScopeStateTest : public test::DeviceTest {
protected:
    test::LogCapture log;

    void SetUp() override {
        ThemeManager::instance().persistenceEnabled.set(false);
        script(*device);
    }
    void TearDown() override { ThemeManager::instance().persistenceEnabled.set(false); }
    static void script(test::RecordingDevice& d) {
        d.answer(statusRead, status(R"({"params": {"pga_ch1": 48}})"));
        d.answer(trace, stepping(300));
    }
};

TEST_F(ScopeStateTest, OpeningSyncsStatusAndPollsEvery100ms) {
    ScopeScreenState scope(ctx.context, device);
    scope.open();
    EXPECT_EQ(device->count(statusRead), 1u);
    EXPECT_EQ(scope.state().ch1ScaleIndex, 3); // from the status record
    EXPECT_TRUE(scope.state().triggerLineVisible);

    clock.advance(99);
    EXPECT_EQ(device->count(trace), 0u);
    clock.advance(1);
    EXPECT_EQ(device->count(trace), 1u);
    EXPECT_EQ(scope.state().triggerIndex, 300);
    EXPECT_EQ(scope.state().ch1Trace.size(), 256u);

    clock.advance(900); // trigger line fades after a second
    EXPECT_FALSE(scope.state().triggerLineVisible);
    EXPECT_EQ(device->count(trace), 10u);
    clock.advance(8999);
    EXPECT_EQ(device->count(statusRead), 1u);
    clock.advance(1); // the next sync, ten seconds after the first
    EXPECT_EQ(device->count(statusRead), 2u);
    EXPECT_EQ(device->timesOf(statusRead), (std::vector<std::int64_t>{0, 10000}));
}

TEST_F(ScopeStateTest, RunStopSteppingAndSingleShot) {
    ScopeScreenState scope(ctx.context, device);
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
    device->answer(trace, flat());
    clock.advance(100);
    EXPECT_EQ(device->count(trace), 1u);
    EXPECT_TRUE(scope.state().ch1Trace.empty());
    EXPECT_EQ(scope.state().fetchMode, FetchMode::single);
    EXPECT_TRUE(scope.isPolling());

    // The first triggered frame is shown and ends in pause.
    device->answer(trace, stepping(200));
    clock.advance(100);
    EXPECT_EQ(scope.state().triggerIndexInWindow, 128);
    EXPECT_EQ(scope.state().fetchMode, FetchMode::pause);
    EXPECT_FALSE(scope.isPolling());
    clock.advance(1000);
    EXPECT_EQ(device->count(trace), 2u);
}

TEST_F(ScopeStateTest, OverlappingRequestsNeverLetAnOlderFrameReplaceANewerOne) {
    ThemeManager::instance().persistenceEnabled.set(true);
    ScopeScreenState scope(ctx.context, device);
    scope.open();
    device->answer(trace, {.held = true});
    clock.advance(100);
    clock.advance(100);
    ASSERT_EQ(device->heldCalls(trace), 2u);
    // The first request is answered last.
    device->release(trace, 1, stepping(200));
    device->release(trace, 0, stepping(300));
    EXPECT_EQ(scope.state().triggerIndex, 200);
    EXPECT_EQ(scope.state().ch1PersistenceHistory.size(), 1u); // the late answer was dropped

    // In order: every answer is taken.
    for (int i = 0; i < 3; ++i)
        clock.advance(100);
    ASSERT_EQ(device->heldCalls(trace), 5u);
    for (std::size_t i = 2; i < 5; ++i)
        device->release(trace, i, stepping(300));
    EXPECT_EQ(scope.state().triggerIndex, 300);
    EXPECT_EQ(scope.state().ch1PersistenceHistory.size(), 4u);
}

TEST_F(ScopeStateTest, ASingleShotIsNotReplacedByAnswersAskedForBeforeIt) {
    ScopeScreenState scope(ctx.context, device);
    scope.open();
    device->answer(trace, {.held = true});
    // An untriggered answer is on its way when the user asks for a single shot.
    clock.advance(100);
    scope.toggleFetching();
    clock.advance(100);
    ASSERT_EQ(device->heldCalls(trace), 2u);
    device->release(trace, 1, stepping(200));
    device->release(trace, 0, flat());
    EXPECT_EQ(scope.state().fetchMode, FetchMode::pause);
    EXPECT_EQ(scope.state().triggerIndex, 200);
    EXPECT_EQ(scope.state().triggerIndexInWindow, 128);

    // The same with a manual pause: what is held stays.
    scope.toggleFetching(); // play
    clock.advance(100);
    ASSERT_EQ(device->heldCalls(trace), 3u);
    scope.toggleFetching(); // single
    scope.toggleFetching(); // pause
    device->release(trace, 2, stepping(300));
    EXPECT_EQ(scope.state().triggerIndex, 200);
}

TEST_F(ScopeStateTest, FailuresAreLoggedAndTheDisplayStays) {
    ScopeScreenState scope(ctx.context, device);
    scope.open();
    clock.advance(100);
    const auto shown = scope.state().ch1Trace;
    ASSERT_FALSE(shown.empty());

    device->answer(trace, failing(test::failureOf(FailureKind::notFrame, "RangeError: short")));
    clock.advance(100);
    device->answer(trace, failing(test::httpFailure(503)));
    clock.advance(100);
    EXPECT_EQ(scope.state().ch1Trace, shown);
    // Another status is an answer without a frame: only the unreadable one is logged.
    EXPECT_EQ(log.linesStartingWith("Fetch Error: "),
              QStringList{"Fetch Error: RangeError: short"});

    // A status record with one bad field changes nothing.
    device->answer(statusRead, status(R"({"params": {"frequency_hz": 5, "scope_channel": 5}})"));
    QSignalSpy controls(&scope, &ScopeScreenState::controlsChanged);
    test::await(scope.syncDeviceStatus());
    EXPECT_EQ(log.linesStartingWith("Status sync error: ").size(), 1);
    EXPECT_EQ(controls.count(), 0);
}

TEST_F(ScopeStateTest, ClosingStopsEverythingAndLateAnswersChangeNothing) {
    device->answer(trace, {.held = true});
    ScopeScreenState scope(ctx.context, device);
    QSignalSpy frames(&scope, &ScopeScreenState::frameChanged);
    QSignalSpy controls(&scope, &ScopeScreenState::controlsChanged);
    scope.open();
    clock.advance(100);
    ASSERT_EQ(device->heldCalls(trace), 1u);
    scope.close();
    EXPECT_FALSE(scope.isPolling());
    const int before = frames.count() + controls.count();
    const auto calls = device->calls().size();
    device->release(trace, 0, stepping(300)); // the answer in flight arrives
    clock.advance(20000);                     // no poll, status or fade tick follows
    EXPECT_EQ(frames.count() + controls.count(), before);
    EXPECT_TRUE(scope.state().ch1Trace.empty());
    EXPECT_EQ(device->calls().size(), calls);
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

TEST_F(ScopeStateTest, ScaleCommandsSendTheChannelsGainStep) {
    ScopeScreenState scope(ctx.context, device);
    scope.updateVerticalScale(1, test::gainStep(3));
    scope.updateVerticalScale(2, test::gainStep(7));
    EXPECT_EQ(device->commands(), (std::vector<Call>{{"setVerticalGain", "1, 500 mV/div"},
                                                     {"setVerticalGain", "2, 25 mV/div"}}));
}

TEST_F(ScopeStateTest, AFrameRepaintsWithoutAControlChange) {
    ScopeScreenState scope(ctx.context, device);
    scope.open();
    QSignalSpy frames(&scope, &ScopeScreenState::frameChanged);
    QSignalSpy controls(&scope, &ScopeScreenState::controlsChanged);
    clock.advance(100);
    EXPECT_EQ(frames.count(), 1);
    EXPECT_EQ(controls.count(), 0);
    scope.onMathModePressed();
    EXPECT_EQ(controls.count(), 1);
}

// A setting of the scope that the device did not take is told in a notice, and the status is
// read again so that the display shows what the device has; a command taken late says nothing.
TEST_F(ScopeStateTest, ASettingTheDeviceDidNotTakeIsToldAndTheDeviceValueShown) {
    const QSizeF area(800, 700);
    device->answer(statusRead, status(R"({"params": {"pga_ch1": 48, "pga_ch2": 32,
                                                      "sampling_rate": 20, "scope_channel": 0}})"));
    ScopeScreenState scope(ctx.context, device);
    scope.open();
    scope.toggleFetching(); // single
    scope.toggleFetching(); // pause: no frames in the way
    const struct {
        Call sent;
        std::function<void()> change;
        const char* notice;
    } cases[] = {
        {{"setVerticalGain", "1, 50 mV/div"},
         [&] { scope.setVoltsPerDiv(1, test::gainStep(6)); },
         "CH1 range could not be set: HTTP status 500"},
        {{"setVerticalGain", "2, 50 mV/div"},
         [&] { scope.setVoltsPerDiv(2, test::gainStep(6)); },
         "CH2 range could not be set: HTTP status 500"},
        {{"setTimebase", "1ms"},
         [&] {
             scope.onUIModeSelected(UIMode::scale);
             scope.handleTapDown({780, 350}, area); // right: the next time base
             scope.onUIModeSelected(UIMode::trigger);
         },
         "Time base could not be set: HTTP status 500"},
        {{"setChannelSelection", "ch2"},
         [&] { scope.setChannelSelection(ChannelSelection::ch2); },
         "Channel selection could not be set: HTTP status 500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.text().toStdString());
        ctx.presenter.notices.clear();
        device->clearCalls();
        device->answerNext(c.sent.operation, failing(test::httpFailure(500)));
        c.change();
        EXPECT_EQ(device->commands(), std::vector<Call>{c.sent});
        EXPECT_EQ(device->count(statusRead), 1u);
        EXPECT_EQ(ctx.presenter.notices, QStringList{c.notice});
        // The device still reports what it had.
        EXPECT_EQ(scope.state().ch1ScaleIndex, 3);
        EXPECT_EQ(scope.state().ch2ScaleIndex, 2);
        EXPECT_EQ(scope.state().timebaseIndex, 4);
        EXPECT_EQ(scope.state().channelSelection, ChannelSelection::both);
    }

    // Taken, though only after a while (the device sent it once more).
    ctx.presenter.notices.clear();
    device->clearCalls();
    device->answerNext("setVerticalGain", {.delayMs = Device::controlTimeLimitMs + 100});
    scope.setVoltsPerDiv(1, test::gainStep(5));
    clock.advance(Device::controlTimeLimitMs + 100);
    EXPECT_EQ(device->commands(), (std::vector<Call>{{"setVerticalGain", "1, 100 mV/div"}}));
    EXPECT_EQ(device->count(statusRead), 0u);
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
        std::function<void(ScopeScreenState&, test::RecordingDevice&)> change;
        bool dropped;
    } cases[] = {
        {"CH1 gain",
         [](ScopeScreenState& s, test::RecordingDevice&) {
             s.setVoltsPerDiv(1, test::gainStep(5));
         },
         true},
        {"CH2 gain",
         [](ScopeScreenState& s, test::RecordingDevice&) {
             s.setVoltsPerDiv(2, test::gainStep(0));
         },
         true},
        {"time base",
         [&](ScopeScreenState& s, test::RecordingDevice&) {
             s.onUIModeSelected(UIMode::scale);
             s.handleTapDown({20, 350}, area); // left: the time base before
         },
         true},
        {"channel selection",
         [](ScopeScreenState& s, test::RecordingDevice&) {
             s.setChannelSelection(ChannelSelection::ch1);
         },
         true},
        {"a status sync with other gains",
         [&](ScopeScreenState& s, test::RecordingDevice& d) {
             d.answer(statusRead, status(R"({"params": {"pga_ch1": 0, "sampling_rate": 500}})"));
             s.syncDeviceStatus();
             ASSERT_EQ(s.state().ch1ScaleIndex, 0);
         },
         true},
        {"an offset and the math trace",
         [](ScopeScreenState& s, test::RecordingDevice&) {
             s.onMathModePressed();
             s.onUIModeSelected(UIMode::offset);
             s.handlePanStart({400, 400}, {800, 700});
             s.handlePanUpdate({400, 300}, {800, 700});
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = std::make_shared<test::RecordingDevice>();
        script(*d);
        ScopeScreenState scope(ctx.context, d);
        scope.open();
        d->answerNext(trace, {.held = true});
        clock.advance(100);
        ASSERT_EQ(d->heldCalls(trace), 1u);
        c.change(scope, *d);
        d->release(trace, 0, stepping(300));
        EXPECT_EQ(scope.state().hasFrame(), !c.dropped);

        clock.advance(100);
        ASSERT_TRUE(scope.state().hasFrame());
        EXPECT_EQ(scope.state().capture.ch1ScaleIndex, scope.state().ch1ScaleIndex);
        EXPECT_EQ(scope.state().capture.ch2ScaleIndex, scope.state().ch2ScaleIndex);
        EXPECT_EQ(scope.state().capture.timebaseIndex, scope.state().timebaseIndex);
        scope.close();
    }

    // A command and a trace request reach the device in either order: a frame asked for after the
    // change but before the device confirmed the gain may still have been taken without it.
    ScopeScreenState scope(ctx.context, device);
    scope.open();
    device->answerNext("setVerticalGain", {.held = true});
    device->answerNext(trace, {.held = true});
    scope.setVoltsPerDiv(1, test::gainStep(5));
    clock.advance(100);
    device->release("setVerticalGain", 0);
    device->release(trace, 0, stepping(300));
    EXPECT_FALSE(scope.state().hasFrame());
    clock.advance(100);
    EXPECT_TRUE(scope.state().hasFrame());
}

// Frames that come back after the device failed to answer for a while have the status read at
// once (a device that restarted has other gains); a frame missing now and then does not.
TEST_F(ScopeStateTest, FramesBackAfterAGapReadTheStatusAtOnce) {
    ScopeScreenState scope(ctx.context, device);
    scope.open();
    const struct {
        int failedTicks;
        bool readsStatus;
    } cases[] = {{3, false}, {18, false}, {19, true}, {2, false}, {40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failedTicks);
        device->answer(trace, failing(test::httpFailure(503)));
        for (int i = 0; i < c.failedTicks; ++i)
            clock.advance(100);
        const std::size_t reads = device->count(statusRead);
        device->answer(trace, stepping(300));
        clock.advance(100);
        EXPECT_EQ(device->count(statusRead), reads + (c.readsStatus ? 1 : 0));
    }
}

// Cut frames are skipped; from the fifth on the user hears of it, once.
TEST_F(ScopeStateTest, IncompleteFramesAreToldOnceAfterTheFirstFew) {
    ScopeScreenState scope(ctx.context, device);
    scope.open();
    const QString notice = "Some frames from the device arrive incomplete; they are skipped.";
    for (int i = 1; i <= 30; ++i) {
        // Every third frame is whole: the chart never falls silent.
        device->answer(trace, i % 3 == 0 ? stepping(300)
                                         : failing(test::failureOf(FailureKind::notFrame)));
        clock.advance(100);
        const int shortSoFar = i - i / 3;
        EXPECT_EQ(ctx.presenter.notices.count(notice), shortSoFar >= 5 ? 1 : 0) << i;
    }
    EXPECT_FALSE(scope.state().noDataSeconds.has_value());
    EXPECT_EQ(log.linesStartingWith("Fetch Error: ").size(), 20);
}

// While acquisition runs and no frame comes for 2 s, the state says so and why, each second;
// the first frame ends it, and a pause never shows it.
TEST_F(ScopeStateTest, AQuietDeviceIsShownWithTheReasonUntilTheNextFrame) {
    ScopeScreenState scope(ctx.context, device);
    scope.open();
    clock.advance(100);
    const struct {
        Answer answer;
        const char* reason;
    } cases[] = {
        {failing(test::httpFailure(503)), "HTTP status 503"},
        {failing(test::failureOf(FailureKind::notFrame, "RangeError: short")), "frame too short"},
        // A device that does not answer: each request ends at its time limit.
        {failing(test::failureOf(FailureKind::timedOut, "timed out"), Device::traceTimeLimitMs),
         "no answer within the time limit"},
    };
    for (const auto& c : cases) {
        device->answer(trace, c.answer);
        for (int i = 0; i < 26; ++i)
            clock.advance(100);
        EXPECT_EQ(scope.state().noDataSeconds, 2) << c.reason;
        EXPECT_EQ(scope.state().noDataReason, QString(c.reason));
        EXPECT_FALSE(scope.state().ch1Trace.empty()); // the last trace stays

        device->answer(trace, stepping(300));
        clock.advance(1000); // every request on its way reaches its limit
        clock.advance(100);
        EXPECT_FALSE(scope.state().noDataSeconds.has_value()) << c.reason;
    }
    device->answer(trace, failing(test::httpFailure(500)));
    scope.toggleFetching(); // single
    scope.toggleFetching(); // pause
    clock.advance(5000);
    EXPECT_FALSE(scope.state().noDataSeconds.has_value());
}

} // namespace
} // namespace vesk
