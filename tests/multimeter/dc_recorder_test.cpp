#include "multimeter/dc_recorder.h"

#include "multimeter/beep_service.h"
#include "settings/theme_manager.h"

#include "await.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "scripted_device.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace vesk {
namespace {

// A feed on a scripted device answering at once, a recorder on it with a wall clock that follows
// the manual clock from a fixed moment.
struct Recording {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ctx;
    std::shared_ptr<test::ScriptedDevice> device = std::make_shared<test::ScriptedDevice>();
    BeepService beep;
    int scales[2] = {0, 0};
    DcFeed feed{device, beep, ThemeManager::instance(),
                ChannelRanges{[this](int c) { return scales[c - 1]; },
                              [this](int c, int i) { scales[c - 1] = i; }}};
    const QDateTime base{QDate(2026, 12, 15), QTime(9, 30, 0)};
    DcRecorder recorder{ctx.context, feed, [this] { return base.addMSecs(clock.nowMs()); }};

    // One reading, 200 ms after the last.
    void reading(DcReading r) {
        device->dcAnswer = r;
        clock.advance(200);
        feed.tick();
    }
    void startAt(const QString& path) {
        services.fileDialogs.saveAnswers.push_back(path);
        test::await(recorder.start());
    }
};

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    EXPECT_EQ(contents(dir.path() + "/log.csv"), "time,CH1 (V),CH2 (V),R (ohm)\r\n"
                                                 "2026-12-15T09:30:00.200,1.5,-0.25,12.5\r\n"
                                                 "2026-12-15T09:30:00.400,1.5,0.001,1000000.0\r\n");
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
              "time,CH1 (V),CH2 (V)\r\n2026-12-15T09:30:01.600,0.5,0.75\r\n");
    EXPECT_EQ(r.ctx.presenter.notices.back(),
              "Recording stopped (the view was left): 1 row kept in trend.csv.");
}

TEST(DcRecorder, AFileThatCannotBeWrittenEndsTheRecordingAndKeepsWhatWasWritten) {
    Recording r;
    r.feed.setView(MainView::multimeter);
    r.startAt("/dev/full"); // accepts the open, refuses every byte
    EXPECT_FALSE(r.recorder.state().active);
    ASSERT_EQ(r.ctx.presenter.notices.size(), 1);
    EXPECT_TRUE(
        r.ctx.presenter.notices[0].startsWith("Recording stopped (cannot write to the file"))
        << r.ctx.presenter.notices[0].toStdString();
    EXPECT_TRUE(r.ctx.presenter.notices[0].endsWith("0 rows kept in full."));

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
