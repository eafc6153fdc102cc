// Every file the program writes is either the old or the new one after a crash, never a mixture:
// a child process writes the same file over and over through the program's own code and is killed
// (SIGKILL) at random moments; the file must then read back whole. A session, the largest file,
// is killed at moments spread over its save instead, and must be the old one or the new one.

#include "common/save_file.h"
#include "device/mock_data_generator.h"
#include "device/offline_device.h"
#include "device/simulated_device.h"
#include "root/scope_assembly.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scope_screen.h"
#include "services/qt_preferences.h"
#include "session/session_keeper.h"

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

#include <sys/stat.h>

#include <QDir>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {
namespace {

constexpr int settingsKeys = 300;

// A session of several megabytes (its references are long), so that a save takes long enough
// to be cut off; `seed` tells two apart.
Session bigSession(int seed) {
    Session s;
    s.scope.timebaseIndex = 3 + seed;
    s.held = SessionFrame{};
    for (int i = 0; i < sessionFrameSamples; ++i) {
        s.held->ch1.push_back(static_cast<float>((i * 13 + seed) % 4095));
        s.held->ch2.push_back(static_cast<float>((i * 29) % 4095));
    }
    for (auto& slot : s.references) {
        SessionReference r;
        for (int i = 0; i < 60'000; ++i)
            r.trace.channels[0].emplace_back(i * 1e-5, std::sin(i * 0.001 * (seed + 1)));
        slot = r;
    }
    return s;
}

// The oscilloscope's screen without a device, as a session opens it, with its session keeper.
struct SessionScreen {
    std::unique_ptr<ScopeScreen> screen;
    SessionKeeper* keeper = nullptr;

    explicit SessionScreen(const ScreenContext& context) {
        screen.reset(static_cast<ScopeScreen*>(buildScopeScreen(
            context, std::make_shared<OfflineDevice>(), std::make_shared<Session>())));
        keeper = screen->state().findChild<SessionKeeper*>();
    }
    ~SessionScreen() { screen->state().close(); }
    // The session shown, as it is saved (without the time of saving).
    Session saved(const Session& shown) {
        keeper->show(shown);
        Session s = keeper->current();
        s.savedAt = {};
        return s;
    }
};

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
    if (QByteArray(kind) == "session") {
        // Two sessions in turn, each shown and saved through the screen's own save.
        SessionScreen screen(ctx.context);
        const Session sessions[] = {bigSession(1), bigSession(0)};
        for (int round = 0;; ++round) {
            screen.keeper->show(sessions[round % 2]);
            services.fileDialogs.saveAnswers.push_back(target);
            test::await(screen.keeper->save());
        }
    }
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

// The size of the file the child has open for writing in the folder, if any: the copy aside,
// which may have no name at all (Qt writes it unnamed where the system allows and names it only
// as it renames it into place), so it is found through the child's open files.
std::optional<qint64> copyBeingWritten(qint64 pid, const QString& folder) {
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd :
         QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString link = QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
        if (!link.startsWith(folder + QLatin1Char('/')))
            continue;
        struct stat st {};
        if (::stat((fds + QLatin1Char('/') + fd).toLocal8Bit().constData(), &st) == 0)
            return st.st_size;
    }
    return std::nullopt;
}

TEST(CrashSafeWrites, ASessionKilledWhileSavingIsTheOldOrTheNewOneWholeAndOpens) {
    test::FakeServices services;
    test::FakeContext ctx;
    SessionScreen screen(ctx.context);
    const Session old = screen.saved(bigSession(0));
    const Session fresh = screen.saved(bigSession(1));
    Session oldOnDisk = old;
    oldOnDisk.savedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    const QByteArray oldBytes = sessionFileBytes(oldOnDisk);
    const qint64 size = sessionFileBytes(fresh).size();
    ASSERT_GT(size, 3'000'000);

    // When to kill, from the size of the copy the child is writing (none while it writes none)
    // and the saves renamed into place since it started.
    using Moment = std::function<bool(std::optional<qint64> copy, int renames)>;
    const auto written = [size](double part) -> Moment {
        return
            [size, part](std::optional<qint64> copy, int) { return copy && *copy >= part * size; };
    };
    const auto afterSaves = [](int count) -> Moment {
        return [count](std::optional<qint64>, int renames) { return renames >= count; };
    };
    const std::pair<const char*, Moment> moments[] = {
        {"as the copy aside starts", written(0)},
        {"a quarter written", written(0.25)},
        {"half written", written(0.5)},
        {"three quarters written", written(0.75)},
        {"fully written, not yet renamed", written(1)},
        {"just after the first save", afterSaves(1)},
        {"just after the second save", afterSaves(2)},
        {"just after the fifth save", afterSaves(5)},
    };
    int cutOff = 0; // kills while a copy was part written
    for (int round = 0; round < 2; ++round) {
        for (const auto& [name, now] : moments) {
            SCOPED_TRACE(name);
            QTemporaryDir dir;
            const QString folder = QDir(dir.path()).canonicalPath();
            const QString path = folder + "/kept.vesksession";
            ASSERT_FALSE(writeFileAtomically(path, oldBytes));
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("VESK_CRASH_KIND", "session");
            env.insert("VESK_CRASH_PATH", path);
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(),
                        {"--gtest_filter=CrashSafeWriteChild.*"});
            ASSERT_TRUE(child.waitForStarted());

            // Renamed into place, the file is another one (another inode).
            struct stat at {};
            ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &at), 0);
            ino_t inode = at.st_ino;
            int renames = 0;
            bool reached = false;
            test::spinUntil(
                [&] {
                    if (::stat(path.toLocal8Bit().constData(), &at) == 0 && at.st_ino != inode) {
                        inode = at.st_ino;
                        ++renames;
                    }
                    const auto copy = copyBeingWritten(child.processId(), folder);
                    if (now(copy, renames)) {
                        reached = true;
                        cutOff += copy && *copy < size ? 1 : 0;
                    }
                    return reached || child.state() != QProcess::Running;
                },
                30000);
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            ASSERT_TRUE(child.waitForFinished(5000));
            ASSERT_TRUE(reached) << "the child ended or never got there";

            QString why;
            const std::optional<QByteArray> bytes = SessionKeeper::readFile(path, why);
            ASSERT_TRUE(bytes) << why.toStdString();
            SessionRead read = readSessionFile(*bytes);
            ASSERT_TRUE(read.session) << read.problem.toStdString();
            read.session->savedAt = {};
            EXPECT_TRUE(*read.session == old || *read.session == fresh)
                << "a session of " << bytes->size() << " bytes, neither the old one nor the new";
        }
    }
    // Otherwise every kill came between two saves and proved nothing.
    EXPECT_GT(cutOff, 0);
}

} // namespace
} // namespace vesk
