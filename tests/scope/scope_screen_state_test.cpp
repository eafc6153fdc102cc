#include "device/mock_data_generator.h"
#include "scope/scope_screen_state.h"
#include "settings/theme_manager.h"

#include "await.h"
#include "fake_device.h"
#include "fake_services.h"
#include "frame_builder.h"
#include "log_capture.h"
#include "manual_clock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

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

class ScopeStateTest : public ::testing::Test {
protected:
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeHttpServer device;
    test::LogCapture log;

    void SetUp() override {
        ThemeManager::instance().setPersistenceEnabled(false);
        device.setRoute("/api/v1/system/status", {.body = R"({"params": {"pga_ch1": 48}})"});
        device.setRoute("/api/v1/scope/trace",
                        {.body = steppingFrame(300), .contentType = "application/octet-stream"});
    }
    void TearDown() override { ThemeManager::instance().setPersistenceEnabled(false); }

    // Lets the fake device answer everything that was asked so far.
    void settle(std::size_t requests) {
        ASSERT_TRUE(device.waitForRequests(requests));
        test::spinUntil([] { return false; }, 50);
    }
};

TEST_F(ScopeStateTest, OpeningSyncsStatusAndPollsEvery100ms) {
    ScopeScreenState scope(device.address());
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
    clock.advance(9000);
    settle(device.requests().size());
    EXPECT_EQ(device.requestsTo("/api/v1/system/status").size(), 2u);
}

TEST_F(ScopeStateTest, RunStopSteppingAndSingleShot) {
    ScopeScreenState scope(device.address());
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

TEST_F(ScopeStateTest, OverlappingRequestsAreAllProcessedInCompletionOrder) {
    ThemeManager::instance().setPersistenceEnabled(true);
    device.setRoute("/api/v1/scope/trace", {.body = steppingFrame(300), .delayMs = 300});
    ScopeScreenState scope(device.address());
    scope.open();
    for (int i = 0; i < 3; ++i)
        clock.advance(100);
    // Three requests are in flight before the first answer.
    ASSERT_TRUE(device.waitForRequests(4));
    EXPECT_TRUE(scope.state().ch1PersistenceHistory.empty());
    ASSERT_TRUE(test::spinUntil([&] { return scope.state().ch1PersistenceHistory.size() == 3; }));
}

TEST_F(ScopeStateTest, FailuresAreLoggedAndTheDisplayStays) {
    ScopeScreenState scope(device.address());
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

    device.setRoute("/api/v1/system/status", {.body = R"({"params": {"scope_channel": "x"}})"});
    test::await(scope.syncDeviceStatus());
    EXPECT_EQ(log.linesStartingWith("Status sync error: ").size(), 1);
}

TEST_F(ScopeStateTest, ClosingStopsEverythingAndLateAnswersChangeNothing) {
    device.setRoute("/api/v1/scope/trace", {.body = steppingFrame(300), .delayMs = 100});
    ScopeScreenState scope(device.address());
    QSignalSpy changes(&scope, &ScopeScreenState::changed);
    scope.open();
    clock.advance(100);
    ASSERT_TRUE(device.waitForRequests(2));
    scope.close();
    EXPECT_FALSE(scope.isPolling());
    const int before = changes.count();
    const auto requests = device.requests().size();
    test::spinUntil([] { return false; }, 250); // the answer in flight arrives
    clock.advance(20000);                       // no poll, status or fade tick follows
    EXPECT_EQ(changes.count(), before);
    EXPECT_TRUE(scope.state().ch1Trace.empty());
    EXPECT_EQ(device.requests().size(), requests);
}

TEST_F(ScopeStateTest, TurningPersistenceOffEmptiesTheHistories) {
    ThemeManager::instance().setPersistenceEnabled(true);
    ScopeScreenState scope("demo");
    MockDataGenerator::instance() = MockDataGenerator();
    scope.open();
    for (int i = 0; i < 3; ++i)
        clock.advance(100);
    EXPECT_EQ(scope.state().ch1PersistenceHistory.size(), 3u);
    ThemeManager::instance().setPersistenceEnabled(false);
    EXPECT_TRUE(scope.state().ch1PersistenceHistory.empty());
    EXPECT_TRUE(scope.state().ch2PersistenceHistory.empty());
    scope.close();
    ThemeManager::instance().setPersistenceEnabled(true); // no listener left
}

TEST_F(ScopeStateTest, ScaleCommandsCarryThePotValue) {
    ScopeScreenState scope(device.address());
    scope.updateVerticalScale(1, 3);
    scope.updateVerticalScale(2, 7);
    ASSERT_TRUE(device.waitForRequests(2));
    QStringList targets;
    for (const auto& r : device.requests())
        targets << r.rawTarget;
    targets.sort();
    EXPECT_EQ(targets, QStringList({"/api/v1/digital_pot/ch1?value=10",
                                    "/api/v1/digital_pot/ch2?value=200"}));
    test::spinUntil([] { return false; }, 100); // let the answers come back
}

} // namespace
} // namespace vesk
