#include "multimeter/dc_recorder.h"

#include "multimeter/beep_service.h"
#include "settings/theme_manager.h"

#include "await.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "qt_printers.h"
#include "recording_device.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace vesk {
namespace {

// A feed on a scripted device answering at once, a recorder on it with a wall clock that follows
// the manual clock from a fixed moment (an hour ahead of UTC), and a sync to the disk that notes
// how many lines the file had at each sync.
struct Recording {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ctx;
    std::shared_ptr<test::RecordingDevice> device = std::make_shared<test::RecordingDevice>();
    BeepService beep;
    int scales[2] = {0, 0};
    DcFeed feed{device, beep, ThemeManager::instance(),
                ChannelRanges{[this](int c) { return scales[c - 1]; },
                              [this](int c, int i) { scales[c - 1] = i; }}};
    const QDateTime base{QDate(2026, 12, 15), QTime(9, 30, 0), QTimeZone(3600)};
    QString path;
    std::vector<qsizetype> syncedLines;
    std::optional<QString> syncFailure;
    DcRecorder recorder{ctx.context, feed, [this] { return base.addMSecs(clock.nowMs()); },
                        [this](QFileDevice&) {
                            syncedLines.push_back(contents().count('\n'));
                            return syncFailure;
                        }};

    // One reading, 200 ms after the last.
    void reading(DcReading r) {
        device->answer("fetchDC", {.value = r});
        clock.advance(200);
        feed.tick();
    }
    // A tick of acquisition 200 ms after the last, while the device may be silent.
    void tick() {
        clock.advance(200);
        feed.tick();
    }
    void startAt(const QString& where) {
        path = where;
        services.fileDialogs.saveAnswers.push_back(where);
        test::await(recorder.start());
    }
    QByteArray contents() const;
};

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Recording::contents() const {
    return vesk::contents(path);
}

TEST(DcRecorder, WritesTheHeaderAndARowPerReadingOfTheShownView) {
    QTemporaryDir dir;
    Recording r;
    r.feed.setView(MainView::multimeter);
    r.startAt(dir.path() + "/log.csv");
    EXPECT_TRUE(r.services.fileDialogs.suggestedNames.value(0).startsWith("dc_log_20261215_0930"));
    ASSERT_TRUE(r.recorder.state().active);
    r.reading({1.5, -0.25, 12.5});
    r.reading({1.5, 0.001, 1e6});
    EXPECT_EQ(r.recorder.state().rows, 2);
    EXPECT_EQ(contents(dir.path() + "/log.csv"),
              "time,CH1 (V),CH2 (V),R (ohm)\r\n"
              "2026-12-15T09:30:00.200+01:00,1.5,-0.25,12.5\r\n"
              "2026-12-15T09:30:00.400+01:00,1.5,0.001,1000000.0\r\n");
    r.clock.advance(1000);
    EXPECT_EQ(r.recorder.state().elapsedSeconds, 1);
    r.recorder.stop();
    EXPECT_FALSE(r.recorder.state().active);
    EXPECT_EQ(r.ctx.presenter.notices, QStringList{"Recording stopped: 2 rows kept in log.csv."});

    // The trend's columns; leaving the view ends the recording with a word.
    r.feed.setView(MainView::trend);
    r.startAt(dir.path() + "/trend.csv");
    r.reading({0.5, 0.75, 3});
    r.feed.setView(MainView::chart);
    r.reading({9, 9, 9});
    EXPECT_EQ(contents(dir.path() + "/trend.csv"),
              "time,CH1 (V),CH2 (V)\r\n2026-12-15T09:30:01.600+01:00,0.5,0.75\r\n");
    EXPECT_EQ(r.ctx.presenter.notices.back(),
              "Recording stopped (the view was left): 1 row kept in trend.csv.");
}

TEST(DcRecorder, AFileThatCannotBeWrittenEndsTheRecordingAndKeepsWhatWasWritten) {
    Recording r;
    r.feed.setView(MainView::multimeter);
    r.startAt("/dev/full"); // accepts the open, refuses every byte as a full disk would
    EXPECT_FALSE(r.recorder.state().active);
    EXPECT_EQ(r.ctx.presenter.notices,
              QStringList{"Recording stopped (the disk is full): 0 rows kept in full."});

    // A cancelled dialog records nothing; the chart (no DC view) offers no recording.
    r.services.fileDialogs.saveAnswers.push_back(std::nullopt);
    test::await(r.recorder.start());
    EXPECT_FALSE(r.recorder.state().active);
    r.feed.setView(MainView::chart);
    test::await(r.recorder.start());
    EXPECT_EQ(r.services.fileDialogs.suggestedNames.size(), 2u);

    // Losing the device ends it with the rows kept.
    QTemporaryDir dir;
    r.feed.setView(MainView::multimeter);
    r.startAt(dir.path() + "/kept.csv");
    r.reading({1, 2, 3});
    r.recorder.close();
    EXPECT_EQ(r.ctx.presenter.notices.back(),
              "Recording stopped (the device was disconnected): 1 row kept in kept.csv.");
}

// The time of a row is local time with its offset from UTC, so that the rows stay in order and
// unambiguous when the clock changes (here the end of summer time in Berlin: 02:30 comes twice).
TEST(DcRecorder, RowsGiveTheirTimeWithItsOffsetFromUtc) {
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // 00:30 UTC is 02:30 summer time; an hour later it is 02:30 again, in winter time.
    const QDateTime summer =
        QDateTime(QDate(2027, 10, 31), QTime(0, 30, 0, 292), QTimeZone::utc()).toTimeZone(berlin);
    const struct {
        QDateTime time;
        const char* written;
    } cases[] = {
        {QDateTime(QDate(2027, 1, 2), QTime(14, 53, 2, 292), QTimeZone(3600)),
         "2027-01-02T14:53:02.292+01:00"},
        {QDateTime(QDate(2027, 1, 2), QTime(14, 53, 2, 5), QTimeZone::utc()),
         "2027-01-02T14:53:02.005+00:00"},
        {QDateTime(QDate(2027, 1, 2), QTime(9, 0), QTimeZone(-(3 * 3600 + 30 * 60))),
         "2027-01-02T09:00:00.000-03:30"},
        {summer, "2027-10-31T02:30:00.292+02:00"},
        {summer.addSecs(3600), "2027-10-31T02:30:00.292+01:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DcRecorder::row(MainView::trend, c.time, {1, 2, 3}),
                  QString(c.written) + ",1.0,2.0")
            << c.written;
}

// Every row reaches the disk within a second: the file is synced once a second when rows were
// written since the last sync, and when the recording ends. A failed sync ends it.
TEST(DcRecorder, SyncsTheRowsToTheDiskEverySecond) {
    QTemporaryDir dir;
    Recording r;
    r.feed.setView(MainView::multimeter);
    r.startAt(dir.path() + "/log.csv");
    for (int i = 0; i < 10; ++i) // readings from 0.2 s to 2 s
        r.reading({1, 2, 3});
    // At 1 s: the header and four rows; at 2 s (before that tick's reading) nine rows.
    EXPECT_EQ(r.syncedLines, (std::vector<qsizetype>{5, 10}));
    r.device->answer("fetchDC", {.held = true}); // silent: nothing new to sync
    for (int i = 0; i < 10; ++i)
        r.tick();
    EXPECT_EQ(r.syncedLines, (std::vector<qsizetype>{5, 10, 11}));
    r.recorder.stop();
    EXPECT_EQ(r.syncedLines.size(), 3u);

    for (std::size_t i = 0; i < r.device->heldCalls("fetchDC"); ++i)
        r.device->release("fetchDC", i,
                          {.failure = DeviceFailure{FailureKind::timedOut, 0, "timed out"}});
    r.device->answer("fetchDC", {});
    r.startAt(dir.path() + "/second.csv");
    r.reading({1, 2, 3});
    r.syncFailure = "Input/output error";
    for (int i = 0; i < 4; ++i)
        r.reading({1, 2, 3});
    EXPECT_FALSE(r.recorder.state().active);
    EXPECT_EQ(r.ctx.presenter.notices.back(),
              "Recording stopped (cannot write to the file: Input/output error): 4 rows kept in "
              "second.csv.");
}

// A device that falls silent does not end a recording: it waits for the device and says for how
// long, leaves a gap in the rows (no rows made up for the silence, no comment), and goes on when
// readings come back. Disconnecting still ends it.
TEST(DcRecorder, ASilentDeviceLeavesAGapAndTheRecordingGoesOn) {
    QTemporaryDir dir;
    Recording r;
    r.feed.setView(MainView::trend);
    r.startAt(dir.path() + "/log.csv");
    r.reading({1, 2, 3}); // 0.2 s
    r.device->answer("fetchDC", {.held = true});
    std::vector<std::optional<int>> waited;
    for (int i = 0; i < 25; ++i) { // to 5.2 s
        r.tick();
        if (waited.empty() || waited.back() != r.recorder.state().waitingSeconds)
            waited.push_back(r.recorder.state().waitingSeconds);
    }
    EXPECT_EQ(waited, (std::vector<std::optional<int>>{std::nullopt, 2, 3, 4, 5}));
    EXPECT_TRUE(r.recorder.state().active);
    EXPECT_EQ(r.recorder.state().rows, 1);
    EXPECT_EQ(r.recorder.state().elapsedSeconds, 5);
    EXPECT_TRUE(r.ctx.presenter.notices.isEmpty());

    // The device answers again: the requests that hung fail, the next reading is a row.
    for (std::size_t i = 0; i < r.device->heldCalls("fetchDC"); ++i)
        r.device->release("fetchDC", i,
                          {.failure = DeviceFailure{FailureKind::timedOut, 0, "timed out"}});
    r.device->answer("fetchDC", {});
    r.reading({4, 5, 6}); // 5.4 s
    r.reading({7, 8, 9});
    EXPECT_EQ(r.recorder.state().waitingSeconds, std::nullopt);
    EXPECT_EQ(r.recorder.state().rows, 3);
    EXPECT_EQ(r.contents(), "time,CH1 (V),CH2 (V)\r\n"
                            "2026-12-15T09:30:00.200+01:00,1.0,2.0\r\n"
                            "2026-12-15T09:30:05.400+01:00,4.0,5.0\r\n"
                            "2026-12-15T09:30:05.600+01:00,7.0,8.0\r\n");

    r.device->answer("fetchDC", {.held = true});
    for (int i = 0; i < 15; ++i)
        r.tick();
    EXPECT_EQ(r.recorder.state().waitingSeconds, 3);
    r.recorder.close();
    EXPECT_FALSE(r.recorder.state().active);
    EXPECT_EQ(r.ctx.presenter.notices,
              QStringList{"Recording stopped (the device was disconnected): 3 rows kept in "
                          "log.csv."});
}

// The child: records readings as fast as it can until it is killed.
TEST(DcRecorderChild, RecordsUntilKilled) {
    const char* path = std::getenv("VESK_RECORD_PATH");
    if (!path)
        GTEST_SKIP() << "run by DcRecorder.AKilledRecorderKeepsEveryWholeRow as a child process";
    Recording r;
    r.feed.setView(MainView::multimeter);
    r.startAt(QString::fromLocal8Bit(path));
    for (int i = 0;; ++i)
        r.reading({i * 0.001, -i * 0.001, 1000.0 + i});
}

TEST(DcRecorder, AKilledRecorderKeepsEveryWholeRow) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/log.csv";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESK_RECORD_PATH", path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DcRecorderChild.*"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(test::spinUntil([&] { return contents(path).count('\n') > 50; }, 10000));
    const int moment = static_cast<int>(QRandomGenerator::global()->bounded(5, 60));
    test::spinUntil([] { return false; }, moment); // the random moment is the test
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(5000));

    const QList<QByteArray> lines = contents(path).split('\n');
    ASSERT_GT(lines.size(), 50);
    EXPECT_EQ(lines[0], "time,CH1 (V),CH2 (V),R (ohm)\r");
    // Every line that ends is a whole row, in order; at most the last one is cut.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].chopped(1).split(',');
        ASSERT_EQ(fields.size(), 4) << lines[i].toStdString();
        EXPECT_EQ(fields[3].toDouble(), 1000.0 + static_cast<double>(i - 1)) << i;
    }
}

} // namespace
} // namespace vesk
