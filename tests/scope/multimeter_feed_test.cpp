#include "device/scope_client.h"
#include "multimeter/beep_service.h"
#include "scope/scope_screen_state.h"
#include "settings/theme_manager.h"

#include "await.h"
#include "fake_device.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Route;

QByteArray dcRecord(double ch1, double ch2, double ohms) {
    return QStringLiteral(R"({"ch0_true_v": %1, "ch1_true_v": %2, "resistance_true_r": %3})")
        .arg(ch1)
        .arg(ch2)
        .arg(ohms)
        .toUtf8();
}

class MultimeterFeedTest : public ::testing::Test {
protected:
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeHttpServer device;
    test::ReplyCounter replies{device};
    test::FakeContext ctx;
    ScopeScreenState scope{ctx.context, device.address()};

    void SetUp() override {
        ThemeManager::instance().resetToDefaults(); // beep on, threshold 5 ohms
        device.setRoute("/api/v1/system/status", {.body = R"({"params": {"pga_ch1": 48}})"});
        device.setRoute("/api/v1/scope/dc", {.body = dcRecord(1.5, 2.5, 100)});
        scope.open();
        ASSERT_TRUE(device.waitForRequests(1));
        ASSERT_TRUE(replies.waitUntilIdle());
    }
    void TearDown() override { scope.close(); }
    // One DC reading: 200 ms on, the request answered.
    void reading() {
        clock.advance(200);
        ASSERT_TRUE(replies.waitUntilIdle());
    }
    QStringList potCommands() const {
        QStringList out;
        for (const auto& r : device.requests())
            if (r.path.startsWith("/api/v1/digital_pot/"))
                out << r.rawTarget;
        return out;
    }
};

TEST_F(MultimeterFeedTest, ViewStepsKeepAndRestoreTheScales) {
    ASSERT_EQ(scope.state().ch1ScaleIndex, 3); // from the status record
    scope.onMultimeterPressed();
    EXPECT_EQ(scope.state().multimeterMode, multimeterView);
    EXPECT_EQ(scope.state().ch1ScaleIndex, 0);
    EXPECT_EQ(scope.state().ch2ScaleIndex, 0);
    // Range buttons: down from 0 is gain 10, up at 0 changes nothing and sends nothing.
    scope.multimeterRangeDown(1);
    scope.multimeterRangeUp(2);
    EXPECT_EQ(scope.state().ch1ScaleIndex, 3);
    scope.onMultimeterPressed(); // trend
    scope.onMultimeterPressed(); // chart: the earlier scales come back
    EXPECT_EQ(scope.state().ch1ScaleIndex, 3);
    EXPECT_EQ(scope.state().ch2ScaleIndex, 2);
    ASSERT_TRUE(test::spinUntil([&] { return potCommands().size() == 5; }));
    ASSERT_TRUE(replies.waitUntilIdle());
    QStringList sent = potCommands();
    sent.sort();
    EXPECT_EQ(sent,
              QStringList({"/api/v1/digital_pot/ch1?value=1", "/api/v1/digital_pot/ch1?value=10",
                           "/api/v1/digital_pot/ch1?value=10", "/api/v1/digital_pot/ch2?value=1",
                           "/api/v1/digital_pot/ch2?value=5"}));
}

TEST_F(MultimeterFeedTest, ReadingsDriveTheBeepAndTheTrendKeepsTheLatest500) {
    scope.onMultimeterPressed();
    const struct {
        double ohms;
        bool beeps;
    } cases[] = {{4.9, true}, {5.0, false}, {-1, false}, {0, true}, {1e6, false}};
    for (const auto& c : cases) {
        device.setRoute("/api/v1/scope/dc", {.body = dcRecord(1, 2, c.ohms)});
        reading();
        EXPECT_EQ(BeepService::instance().isPlaying(), c.beeps) << c.ohms;
    }
    EXPECT_EQ(scope.state().dcResistance, 1e6);

    scope.onMultimeterPressed(); // the trend
    for (int i = 0; i < 501; ++i) {
        device.setRoute("/api/v1/scope/dc", {.body = dcRecord(i, -i, 100)});
        reading();
    }
    ASSERT_EQ(scope.state().ch1History.size(), 500u);
    EXPECT_EQ(scope.state().ch1History.front().y(), 1); // the second reading
    EXPECT_EQ(scope.state().ch2History.back().y(), -500);
    EXPECT_DOUBLE_EQ(scope.state().ch1History.back().x() - scope.state().ch1History.front().x(),
                     499 * 0.2);
}

// A device that stops answering: the view says so after 2 s, requests do not pile up, and the
// first answer afterwards brings the readings back.
TEST_F(MultimeterFeedTest, ADeviceThatGoesQuietIsShownAndResumes) {
    scope.onMultimeterPressed();
    reading();
    EXPECT_FALSE(scope.state().dcSilenceSeconds.has_value());
    device.setRoute("/api/v1/scope/dc", {.mode = Route::Mode::hang});
    const auto before = device.requestsTo("/api/v1/scope/dc").size();
    for (int i = 0; i < 30; ++i)
        clock.advance(100);
    ASSERT_TRUE(test::spinUntil(
        [&] { return device.requestsTo("/api/v1/scope/dc").size() == before + 3; }));
    EXPECT_EQ(scope.state().dcSilenceSeconds, 3);
    EXPECT_EQ(device.requestsTo("/api/v1/scope/dc").size(), before + 3);

    // The hanging requests end at their limit; the device answers again.
    device.setRoute("/api/v1/scope/dc", {.body = dcRecord(0.25, 0.5, 100)});
    clock.advance(ScopeClient::safetyTimeLimitMs);
    ASSERT_TRUE(replies.waitUntilIdle());
    reading();
    EXPECT_EQ(scope.state().dcVoltageCh1, 0.25);
    EXPECT_FALSE(scope.state().dcSilenceSeconds.has_value());
}

} // namespace
} // namespace vesk
