// Every file the program writes is either the old or the new one after a crash, never a mixture:
// a child process writes the same file over and over through the program's own code and is killed
// (SIGKILL) at random moments; the file must then read back whole.

#include "device/mock_data_generator.h"
#include "device/simulated_device.h"
#include "scope/scope_screen_state.h"
#include "services/qt_preferences.h"

#include "await.h"
#include "fake_navigator.h"
#include "fake_services.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace vesk {
namespace {

constexpr int settingsKeys = 300;

// The child: writes one kind of file in a loop until it is killed.
TEST(CrashSafeWriteChild, WritesUntilKilled) {
    const char* kind = std::getenv("VESK_CRASH_KIND");
    const char* path = std::getenv("VESK_CRASH_PATH");
    if (!kind || !path)
        GTEST_SKIP() << "run by CrashSafeWrites as a child process";
    const QString target = QString::fromLocal8Bit(path);
    if (QByteArray(kind) == "settings") {
        host::QtPreferences store(target);
        for (int generation = 0;; ++generation)
            for (int k = 0; k < settingsKeys; ++k)
                store.setString(QStringLiteral("key%1").arg(k),
                                QString(64, QChar('a' + generation % 26)));
    }
    test::FakeServices services;
    test::FakeContext ctx;
    ScopeScreenState scope(ctx.context, std::make_shared<SimulatedDevice>());
    scope.open();
    test::await(scope.fetchDataAndUpdate());
    scope.toggleFetching();
    scope.toggleFetching(); // a held frame
    for (int round = 0;; ++round) {
        services.fileDialogs.saveAnswers.push_back(target);
        if (QByteArray(kind) == "csv") {
            test::await(scope.saveTraceToCsv());
        } else {
            QImage image(1920, 1080, QImage::Format_ARGB32);
            image.fill(QColor::fromHsv(round % 360, 200, 200));
            test::await(scope.saveChartImage(image));
        }
    }
}

// What a complete file of each kind looks like.
bool isWhole(const QString& kind, const QString& path) {
    if (kind == "csv") {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> lines = file.readAll().split('\n');
        if (lines.size() != 513 || !lines[0].startsWith("Time (s),CH1 (V),CH2 (V)"))
            return false;
        return lines.last().count(',') == 2 && !lines.last().endsWith(',');
    }
    if (kind == "png") {
        const QImage image(path);
        return image.size() == QSize(1920, 1080) &&
               image.pixel(1919, 1079) == image.pixel(0, 0); // one fill, all of it
    }
    // The store writes the whole file at every key: the keys written so far in this round carry
    // the new value, the rest the old one, and every value is whole.
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return false;
    QString previous;
    int boundaries = 0;
    for (int k = 0; k < settingsKeys; ++k) {
        const QString value = settings.value(QStringLiteral("key%1").arg(k)).toString();
        if (value.isEmpty())
            return k > 0 && !settings.contains(QStringLiteral("key%1").arg(k + 1)); // first round
        if (value.size() != 64 || value.count(value[0]) != 64)
            return false;
        if (!previous.isEmpty() && value != previous && ++boundaries > 1)
            return false;
        previous = value;
    }
    return true;
}

TEST(CrashSafeWrites, AKilledWriterLeavesTheOldOrTheNewFileNeverAMixture) {
    for (const QString kind : {"csv", "settings", "png"}) {
        QTemporaryDir dir;
        const QString path = dir.path() + "/target." + kind;
        int checked = 0;
        for (int round = 0; round < 8; ++round) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("VESK_CRASH_KIND", kind);
            env.insert("VESK_CRASH_PATH", path);
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(),
                        {"--gtest_filter=CrashSafeWriteChild.*"});
            ASSERT_TRUE(child.waitForStarted());
            // Let it write the file at least once, then kill it somewhere in a later write.
            ASSERT_TRUE(test::spinUntil([&] { return QFile::exists(path); }, 10000))
                << kind.toStdString();
            const int moment = static_cast<int>(QRandomGenerator::global()->bounded(5, 120));
            test::spinUntil([] { return false; }, moment); // the random moment is the test
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            ASSERT_TRUE(child.waitForFinished(5000));
            EXPECT_TRUE(isWhole(kind, path)) << kind.toStdString() << " round " << round;
            ++checked;
        }
        EXPECT_EQ(checked, 8);
    }
}

} // namespace
} // namespace vesk
