#include "device/scope_client.h"
#include "multimeter/beep_service.h"
#include "multimeter/dc_feed.h"
#include "multimeter/dc_recorder.h"
#include "multimeter/ui/dc_views.h"
#include "multimeter/ui/multimeter_screen.h"
#include "root/scope_assembly.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scope_screen.h"
#include "settings/theme_manager.h"

#include "await.h"
#include "device_test.h"
#include "fake_navigator.h"
#include "fake_presenter.h"
#include "fake_services.h"
#include "frame_builder.h"
#include "manual_clock.h"
#include "recording_device.h"
#include "steps.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Answer;
using test::Call;

Answer dc(double ch1, double ch2, double ohms) {
    return {.value = DcReading{ch1, ch2, ohms}};
}

class MultimeterFeedTest : public test::DeviceTest {
protected:
    // The scope screen as the program assembles it, with its DC feed.
    std::unique_ptr<ScopeScreen> screen;
    ScopeScreenState* scope = nullptr;
    DcFeed* feed = nullptr;

    void SetUp() override {
        ThemeManager::instance().resetToDefaults(); // beep on, threshold 5 ohms
        device->answer("fetchStatus",
                       {.value = test::jsonObject(R"({"params": {"pga_ch1": 48}})")});
        device->answer("fetchDC", dc(1.5, 2.5, 100));
        screen.reset(static_cast<ScopeScreen*>(buildScopeScreen(ctx.context, device)));
        scope = &screen->state();
        feed = screen->findChild<DcFeed*>();
        ASSERT_EQ(device->count("fetchStatus"), 1u);
    }
    void TearDown() override { scope->close(); }
    // One DC reading: 200 ms on.
    void reading() { clock.advance(200); }
};

TEST_F(MultimeterFeedTest, ViewStepsKeepAndRestoreTheScales) {
    ASSERT_EQ(scope->state().ch1ScaleIndex, 3); // from the status record
    scope->onMultimeterPressed();
    EXPECT_EQ(scope->state().multimeterMode, MainView::multimeter);
    EXPECT_EQ(scope->state().ch1ScaleIndex, 0);
    EXPECT_EQ(scope->state().ch2ScaleIndex, 0);
    // Range buttons: down from 0 is gain 10, up at 0 changes nothing and sends nothing.
    feed->rangeDown(1);
    feed->rangeUp(2);
    EXPECT_EQ(scope->state().ch1ScaleIndex, 3);
    scope->onMultimeterPressed(); // trend
    scope->onMultimeterPressed(); // chart: the earlier scales come back
    EXPECT_EQ(scope->state().ch1ScaleIndex, 3);
    EXPECT_EQ(scope->state().ch2ScaleIndex, 2);
    EXPECT_EQ(device->commands(), (std::vector<Call>{{"setVerticalGain", "1, 5 V/div"},
                                                     {"setVerticalGain", "2, 5 V/div"},
                                                     {"setVerticalGain", "1, 500 mV/div"},
                                                     {"setVerticalGain", "1, 500 mV/div"},
                                                     {"setVerticalGain", "2, 1 V/div"}}));
}

// A frame asked for before the V cycle is dropped: the multimeter's ranges changed the gains it
// would have been read with. The next one is read with the scales given back.
TEST_F(MultimeterFeedTest, AFrameAskedForBeforeTheDcViewsAndBackIsDropped) {
    std::array<std::uint16_t, 512> words{};
    words.fill(3000);
    const Answer frame{.value = ScopeClient::processRawData(test::frameFromWords(words))};
    device->answerNext("fetchTrace", {.held = true});
    clock.advance(100);
    ASSERT_EQ(device->heldCalls("fetchTrace"), 1u);
    for (int i = 0; i < 3; ++i)
        scope->onMultimeterPressed();
    device->release("fetchTrace", 0, frame);
    EXPECT_FALSE(scope->state().hasFrame());

    device->answer("fetchTrace", frame);
    clock.advance(100);
    ASSERT_TRUE(scope->state().hasFrame());
    EXPECT_EQ(scope->state().capture.ch1ScaleIndex, 3);
    EXPECT_EQ(scope->state().ch1ScaleIndex, 3);
    EXPECT_EQ(scope->state().capture.ch2ScaleIndex, scope->state().ch2ScaleIndex);
}

TEST_F(MultimeterFeedTest, ReadingsDriveTheBeepAndTheTrendKeepsTheLatest500) {
    scope->onMultimeterPressed();
    const struct {
        double ohms;
        bool beeps;
    } cases[] = {{4.9, true}, {5.0, false}, {-1, false}, {0, true}, {1e6, false}};
    for (const auto& c : cases) {
        device->answer("fetchDC", dc(1, 2, c.ohms));
        reading();
        EXPECT_EQ(BeepService::instance().isPlaying(), c.beeps) << c.ohms;
    }
    EXPECT_EQ(feed->state().reading->resistance, 1e6);

    scope->onMultimeterPressed(); // the trend
    for (int i = 0; i < 501; ++i) {
        device->answer("fetchDC", dc(i, -i, 100));
        reading();
    }
    ASSERT_EQ(feed->state().ch1History.size(), 500u);
    EXPECT_EQ(feed->state().ch1History.front().y(), 1); // the second reading
    EXPECT_EQ(feed->state().ch2History.back().y(), -500);
    // A reading is stamped when its answer is taken: 499 readings' time apart.
    EXPECT_NEAR(feed->state().ch1History.back().x() - feed->state().ch1History.front().x(),
                499 * 0.2, 1e-9);
}

// A device that stops answering: the view says so after 2 s, requests do not pile up, and the
// first answer afterwards brings the readings back.
TEST_F(MultimeterFeedTest, ADeviceThatGoesQuietIsShownAndResumes) {
    scope->onMultimeterPressed();
    reading();
    EXPECT_FALSE(feed->state().silenceSeconds.has_value());
    // Unanswered until the request's own limit.
    device->answer("fetchDC", {.failure = test::failureOf(FailureKind::timedOut, "timed out"),
                               .delayMs = Device::safetyTimeLimitMs});
    const auto before = device->count("fetchDC");
    for (int i = 0; i < 30; ++i)
        clock.advance(100);
    EXPECT_EQ(feed->state().silenceSeconds, 3);
    EXPECT_EQ(device->count("fetchDC"), before + 3);

    // The hanging requests end at their limit; the device answers again.
    device->answer("fetchDC", dc(0.25, 0.5, 100));
    clock.advance(Device::safetyTimeLimitMs);
    reading();
    EXPECT_EQ(feed->state().reading->ch1Volts, 0.25);
    EXPECT_FALSE(feed->state().silenceSeconds.has_value());
}

// In the trend view the export holds the DC history: time, CH1 and CH2 volts per reading.
TEST(DemoTrend, TheTrendIsExportedAsACsvOfTheReadings) {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ctx;
    std::unique_ptr<ScopeScreen> screen(static_cast<ScopeScreen*>(
        buildScopeScreen(ctx.context, std::make_shared<SimulatedDevice>())));
    ScopeScreenState& scope = screen->state();
    test::FakePresenter& presenter = ctx.presenter;
    scope.onMultimeterPressed();
    scope.onMultimeterPressed();
    ASSERT_TRUE(scope.state().showsTrend());
    for (int i = 0; i < 10; ++i)
        clock.advance(100); // the demo answers at once: a reading every 200 ms
    ASSERT_EQ(screen->findChild<DcFeed*>()->state().ch1History.size(), 5u);
    const QString path = services.directories.documentsDir() + "/trend.csv";
    services.fileDialogs.saveAnswers.push_back(path);
    test::await(scope.saveTraceToCsv());
    ASSERT_EQ(presenter.notices, QStringList{"Saved to " + path});
    EXPECT_EQ(services.fileDialogs.saveTitles, QStringList{"Save trend as CSV"});
    QProcess python;
    python.start("python3", {"-c",
                             "import csv,sys\n"
                             "rows=list(csv.reader(open(sys.argv[1],newline='')))\n"
                             "assert rows[0]==['Time (s)','CH1 (V)','CH2 (V)'],rows[0]\n"
                             "t=[float(r[0]) for r in rows[1:]]\n"
                             "assert t==sorted(t) and len(t)==5,t\n"
                             "assert all(3.19<float(r[1])<3.41 for r in rows[1:]),rows\n"
                             "print('ok')",
                             path});
    ASSERT_TRUE(python.waitForFinished(10000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "ok")
        << python.readAllStandardError().toStdString();
    scope.close();
}

// The V cycle gives the readings the largest range on both channels and, back on the chart, the
// scales they had, in this order; a gain the device lost on the way back is told.
TEST(DemoViewSteps, TheVCycleSendsItsGainsInOrderAndTellsALostOne) {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ctx;
    auto device = std::make_shared<test::RecordingDevice>();
    std::unique_ptr<ScopeScreen> screen(
        static_cast<ScopeScreen*>(buildScopeScreen(ctx.context, device)));
    ScopeScreenState& scope = screen->state();
    auto* feed = screen->findChild<DcFeed*>();
    scope.setVoltsPerDiv(1, test::gainStep(4));
    scope.setVoltsPerDiv(2, test::gainStep(5));
    device->clearCalls();

    scope.onMultimeterPressed();
    feed->rangeDown(2); // gain 10
    EXPECT_EQ(device->commands(), (std::vector<Call>{{"setVerticalGain", "1, 5 V/div"},
                                                     {"setVerticalGain", "2, 5 V/div"},
                                                     {"setVerticalGain", "2, 500 mV/div"}}));
    EXPECT_EQ(feed->gain(2), 10);
    device->clearCalls();
    scope.onMultimeterPressed(); // the trend: the ranges stay
    EXPECT_TRUE(device->commands().empty());
    device->answer("setVerticalGain", {.held = true});
    scope.onMultimeterPressed(); // the chart
    EXPECT_EQ(device->commands(), (std::vector<Call>{{"setVerticalGain", "1, 250 mV/div"},
                                                     {"setVerticalGain", "2, 100 mV/div"}}));
    EXPECT_EQ(scope.state().ch1ScaleIndex, 4);
    device->release("setVerticalGain", 0);
    device->release("setVerticalGain", 1,
                    {.failure = test::failureOf(FailureKind::timedOut, "timed out")});
    EXPECT_EQ(ctx.presenter.notices,
              QStringList{"CH2 range could not be set: no answer within the time limit"});
    scope.close();
}

// Disconnecting ends a recording with a word on how many rows it kept.
TEST(DemoRecording, ClosingTheScreenEndsTheRecordingWithItsNotice) {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ctx;
    QTemporaryDir dir;
    std::unique_ptr<ScopeScreen> screen(static_cast<ScopeScreen*>(
        buildScopeScreen(ctx.context, std::make_shared<SimulatedDevice>())));
    screen->state().onMultimeterPressed();
    auto* recorder = screen->findChild<DcRecorder*>();
    ASSERT_NE(recorder, nullptr);
    services.fileDialogs.saveAnswers.push_back(dir.path() + "/log.csv");
    test::await(recorder->start());
    clock.advance(200);
    ASSERT_EQ(recorder->state().rows, 1);
    screen->state().close();
    EXPECT_EQ(ctx.presenter.notices.back(),
              "Recording stopped (the device was disconnected): 1 row kept in log.csv.");
}

// The scope screen on a scripted device whose DC answers the test releases by hand.
class HeldDcTest : public ::testing::Test {
protected:
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ctx;
    std::shared_ptr<test::RecordingDevice> device = std::make_shared<test::RecordingDevice>();
    std::unique_ptr<ScopeScreen> screen;
    ScopeScreenState* scope = nullptr;
    DcFeed* feed = nullptr;
    BeepService& beep = BeepService::instance();

    void SetUp() override {
        ThemeManager::instance().resetToDefaults(); // beep on, threshold 5 ohms
        device->answer("fetchDC", {.held = true});
        screen.reset(static_cast<ScopeScreen*>(buildScopeScreen(ctx.context, device)));
        scope = &screen->state();
        feed = screen->findChild<DcFeed*>();
    }
    void TearDown() override { scope->close(); }
    static DcReading shorted() { return {0.1, 0.2, 0.5}; }
    // The readings view's notice line, or empty when it shows none.
    QString notice() const {
        auto* views = screen->findChild<DcViews*>();
        // The panel lives in a graphics scene, not under the view's widgets.
        for (auto* label : views->readings()->panel()->findChildren<QLabel*>())
            if (!label->isHidden() &&
                (label->text().startsWith("Paused") || label->text().startsWith("No reading")))
                return label->text();
        return {};
    }
};

// A reading asked for in a DC view that arrives after the user went back to the chart must not
// start the continuity beep: nothing would ever stop it again.
TEST_F(HeldDcTest, ALateAnswerAfterLeavingTheDcViewsStartsNoBeep) {
    scope->onMultimeterPressed();
    clock.advance(100);
    ASSERT_EQ(device->heldCalls("fetchDC"), 1u);
    scope->onMultimeterPressed(); // trend
    scope->onMultimeterPressed(); // chart
    device->release("fetchDC", 0, {.value = shorted()});
    EXPECT_FALSE(beep.isPlaying());
    EXPECT_FALSE(feed->state().reading.has_value());

    // An answer overtaken by a newer one is not shown over it either.
    scope->onMultimeterPressed();
    clock.advance(200);
    clock.advance(200);
    ASSERT_EQ(device->heldCalls("fetchDC"), 3u);
    device->release("fetchDC", 2, {.value = DcReading{1, 2, 1000}});
    device->release("fetchDC", 1, {.value = shorted()});
    EXPECT_EQ(feed->state().reading->resistance, 1000);
    EXPECT_FALSE(beep.isPlaying());
}

// The trend's CSV as the save button writes it, byte for byte: seconds since the trend began and
// both voltages per reading, in the shortest form that reads back the same.
TEST_F(HeldDcTest, TheTrendIsSavedAsTheseBytes) {
    scope->onMultimeterPressed();
    scope->onMultimeterPressed(); // the trend, from now
    const DcReading readings[] = {{1.5, -0.25, 100}, {1e-7, 2, 5}, {12.5, 1000, 0}};
    for (std::size_t i = 0; i < std::size(readings); ++i) {
        clock.advance(i == 0 ? 100 : 200);
        ASSERT_EQ(device->heldCalls("fetchDC"), i + 1);
        device->release("fetchDC", i, {.value = readings[i]});
    }
    const QString path = services.directories.documentsDir() + "/trend.csv";
    services.fileDialogs.saveAnswers.push_back(path);
    test::await(scope->saveTraceToCsv());
    ASSERT_EQ(ctx.presenter.notices, QStringList{"Saved to " + path});
    ASSERT_EQ(services.fileDialogs.suggestedNames.size(), 1);
    EXPECT_TRUE(services.fileDialogs.suggestedNames[0].startsWith("scope_trace_"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Time (s),CH1 (V),CH2 (V)\r\n"
                                         "0.1,1.5,-0.25\r\n"
                                         "0.3,1e-7,2.0\r\n"
                                         "0.5,12.5,1000.0"));
}

// A pause (also the one that ends a single shot) stops the readings: the beep falls silent at
// once and the views say why nothing changes, instead of showing stale or zero values.
TEST_F(HeldDcTest, APauseSilencesTheBeepAndTheViewsSaySo) {
    scope->onMultimeterPressed();
    scope->toggleFetching(); // single: readings go on
    scope->toggleFetching(); // pause, before any reading
    EXPECT_TRUE(feed->state().paused);
    EXPECT_EQ(notice(), "Paused: press run to read");
    EXPECT_TRUE(
        screen->findChild<MultimeterScreen*>()->readingTexts().join("").trimmed().isEmpty());

    scope->toggleFetching(); // play
    clock.advance(100);
    ASSERT_EQ(device->heldCalls("fetchDC"), 1u);
    device->release("fetchDC", 0, {.value = shorted()});
    ASSERT_TRUE(beep.isPlaying());
    EXPECT_EQ(notice(), "");

    clock.advance(200);
    ASSERT_EQ(device->heldCalls("fetchDC"), 2u);
    scope->toggleFetching(); // single
    scope->toggleFetching(); // pause
    EXPECT_FALSE(beep.isPlaying());
    EXPECT_EQ(notice(), "Paused");
    EXPECT_EQ(screen->findChild<MultimeterScreen*>()->readingTexts().at(3), "0.500 \u03a9");
    // The reading asked for before the pause arrives after it: still silent, nothing asked.
    device->release("fetchDC", 1, {.value = shorted()});
    EXPECT_FALSE(beep.isPlaying());
    for (int i = 0; i < 30; ++i)
        clock.advance(100);
    EXPECT_EQ(device->heldCalls("fetchDC"), 2u);
    EXPECT_EQ(notice(), "Paused"); // no silence notice while nothing is asked for
}

// A silent device: the recording bar itself says how long it has waited for the device, in both
// DC views, and the rows go on when readings come back.
TEST_F(HeldDcTest, TheRecordingBarSaysHowLongItWaitsForASilentDevice) {
    QTemporaryDir dir;
    scope->onMultimeterPressed(); // the readings
    auto* views = screen->findChild<DcViews*>();
    auto* recorder = screen->findChild<DcRecorder*>();
    ASSERT_TRUE(views && recorder);
    services.fileDialogs.saveAnswers.push_back(dir.path() + "/log.csv");
    test::await(recorder->start());
    clock.advance(100);
    ASSERT_EQ(device->heldCalls("fetchDC"), 1u);
    device->release("fetchDC", 0, {.value = DcReading{1, 2, 1000}});
    EXPECT_EQ(views->recordingTexts(), QStringList({"\u25CF", "0:00", "1 row"}));
    for (int i = 0; i < 30; ++i)
        clock.advance(100);
    EXPECT_EQ(views->recordingTexts(),
              QStringList({"\u25CF", "0:03", "1 row", "waiting for the device (3 s)"}));

    scope->onMultimeterPressed(); // the trend: the same bar, the recording ends with the view
    ASSERT_EQ(recorder->state().active, false);
    services.fileDialogs.saveAnswers.push_back(dir.path() + "/trend.csv");
    test::await(recorder->start());
    const std::size_t asked = device->heldCalls("fetchDC");
    for (std::size_t i = 1; i < asked; ++i) // what the readings view asked for ends at last
        device->release("fetchDC", i,
                        {.failure = DeviceFailure{FailureKind::timedOut, 0, "timed out"}});
    clock.advance(100);
    ASSERT_EQ(device->heldCalls("fetchDC"), asked + 1);
    for (int i = 0; i < 25; ++i)
        clock.advance(100);
    EXPECT_EQ(views->recordingTexts().back(), "waiting for the device (2 s)");
    device->release("fetchDC", device->heldCalls("fetchDC") - 1, {.value = DcReading{1, 2, 1000}});
    EXPECT_EQ(views->recordingTexts(), QStringList({"\u25CF", "0:02", "1 row"}));
}

} // namespace
} // namespace vesk
