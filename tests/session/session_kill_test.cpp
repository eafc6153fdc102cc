// A session being saved when the program is killed (kill -9, no chance to clean up): the file on
// disk is the one before or the one being saved, whole, and opens. The saving runs in a child
// process (this test binary again) that saves two big sessions in turn until it is killed; the
// test kills it at moments spread over a save: as the copy aside is started, part written, fully
// written, and just after it has been renamed into place.

#include "common/save_file.h"
#include "session/session_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

namespace vesk {
namespace {

constexpr const char* childVariable = "VESK_SAVING_SESSIONS_TO";
constexpr const char* fileName = "kept.vesksession";

// A session of several megabytes, so that a save takes long enough to be interrupted.
Session bigSession(int seed) {
    Session s;
    s.savedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + seed, Qt::UTC);
    s.note = QStringLiteral("session %1").arg(seed);
    const auto frame = [seed](int n) {
        SessionFrame f;
        for (int i = 0; i < sessionFrameSamples; ++i) {
            f.ch1.push_back(static_cast<float>((i * 13 + n + seed) % 4095) + 0.5f);
            f.ch2.push_back(static_cast<float>((i * 29 + n) % 4096));
        }
        return f;
    };
    s.held = frame(0);
    for (int n = 1; n <= sessionMaxEarlierFrames; ++n)
        s.earlier.push_back(frame(n));
    for (auto& slot : s.references) {
        SessionReference r;
        for (int i = 0; i < 25'000; ++i)
            r.trace.channels[0].emplace_back(i * 1e-5, std::sin(i * 0.001 * (seed + 1)));
        slot = r;
    }
    return s;
}

// The child's part: saves the two sessions in turn, as the program saves one, until killed.
[[noreturn]] void saveForever(const QString& path) {
    const QByteArray bytes[] = {sessionFileBytes(bigSession(1)), sessionFileBytes(bigSession(0))};
    for (int n = 0;; ++n)
        if (const auto error = writeFileAtomically(path, bytes[n % 2]))
            qFatal("cannot save: %s", qPrintable(*error));
}

struct Moment {
    const char* name;
    // Whether to kill now, from the size of the copy the child is writing (none while it writes
    // none) and the saves renamed into place since it started.
    std::function<bool(std::optional<qint64> copy, int renames)> now;
};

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

TEST(SessionKill, KilledWhileSavingTheFileIsTheOldOrTheNewOneWholeAndOpens) {
    if (qEnvironmentVariableIsSet(childVariable))
        saveForever(qEnvironmentVariable(childVariable));

    const QByteArray old = sessionFileBytes(bigSession(0));
    const QByteArray saved = sessionFileBytes(bigSession(1));
    ASSERT_GT(old.size(), 4'000'000);
    for (const QByteArray& bytes : {old, saved}) {
        const SessionRead read = readSessionFile(bytes);
        ASSERT_TRUE(read.session) << read.problem.toStdString();
    }
    const qint64 size = saved.size();
    const auto written = [size](double part) {
        return
            [size, part](std::optional<qint64> copy, int) { return copy && *copy >= part * size; };
    };
    const auto afterRenames = [](int count) {
        return [count](std::optional<qint64>, int renames) { return renames >= count; };
    };
    const Moment moments[] = {
        {"as the copy aside starts", written(0)},
        {"a quarter written", written(0.25)},
        {"half written", written(0.5)},
        {"three quarters written", written(0.75)},
        {"fully written, not yet renamed", written(1)},
        {"just after the first save", afterRenames(1)},
        {"just after the second save", afterRenames(2)},
        {"just after the fifth save", afterRenames(5)},
    };
    int interrupted = 0; // kills while a copy was part written
    for (int round = 0; round < 2; ++round) {
        for (const Moment& moment : moments) {
            SCOPED_TRACE(moment.name);
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QDir folder(dir.path());
            const QString path = folder.filePath(QString::fromLatin1(fileName));
            ASSERT_FALSE(writeFileAtomically(path, old));

            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(childVariable), path);
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            const ::testing::TestInfo* test =
                ::testing::UnitTest::GetInstance()->current_test_info();
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=%1.%2")
                             .arg(test->test_suite_name(), test->name())});
            ASSERT_TRUE(child.waitForStarted());

            // Renamed into place, the file is a new one (another inode).
            struct stat before {};
            ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &before), 0);
            ino_t inode = before.st_ino;
            int renames = 0;
            QElapsedTimer waited;
            waited.start();
            bool reached = false;
            while (!reached && child.state() == QProcess::Running && waited.elapsed() < 30'000) {
                struct stat now {};
                if (::stat(path.toLocal8Bit().constData(), &now) == 0 && now.st_ino != inode) {
                    inode = now.st_ino;
                    ++renames;
                }
                const auto copy = copyBeingWritten(child.processId(), folder.canonicalPath());
                reached = moment.now(copy, renames);
                if (reached && copy && *copy < size)
                    ++interrupted;
                if (!reached)
                    std::this_thread::yield();
            }
            child.kill(); // SIGKILL
            ASSERT_TRUE(child.waitForFinished());
            ASSERT_TRUE(reached) << "the child ended or never got there: "
                                 << child.readAllStandardOutput().toStdString();
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray left = file.readAll();
            EXPECT_TRUE(left == old || left == saved)
                << "a file of " << left.size() << " bytes, neither the old one (" << old.size()
                << ") nor the new one (" << saved.size() << ")";
            const SessionRead read = readSessionFile(left);
            EXPECT_TRUE(read.session) << read.problem.toStdString();
        }
    }
    // Otherwise every kill came between two saves and the test proved nothing.
    EXPECT_GT(interrupted, 0);
}

} // namespace
} // namespace vesk
