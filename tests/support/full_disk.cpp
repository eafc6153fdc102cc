#include "full_disk.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace vesk::test {

namespace {
constexpr const char* childVariable = "VESK_PRIVATE_MOUNTS";
constexpr int blockBytes = 4096;
} // namespace

bool inPrivateMounts() {
    return qEnvironmentVariableIsSet(childVariable);
}

void runInPrivateMounts() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(childVariable, QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                 QStringLiteral("private"), QCoreApplication::applicationFilePath(), filter});
    if (!child.waitForStarted())
        GTEST_SKIP() << "no private mount namespace: unshare cannot be started";
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        FAIL() << "the test did not finish in its private mount namespace";
    }
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(child.readAllStandardError());
    if (!out.contains(QLatin1String("[==========]")))
        GTEST_SKIP() << "no private mount namespace (root only): " << err.trimmed().toStdString();
    if (out.contains(QLatin1String("[  SKIPPED ]")))
        GTEST_SKIP() << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << err.toStdString();
}

SmallDisk::SmallDisk(QString folder) : folder_(std::move(folder)) {
    const QByteArray path = folder_.toLocal8Bit();
    mounted_ = ::mount("tmpfs", path.constData(), "tmpfs", 0, "size=1m,mode=0700") == 0;
    if (!mounted_)
        ADD_FAILURE() << "cannot mount a tmpfs on " << path.constData() << ": "
                      << std::strerror(errno);
}

SmallDisk::~SmallDisk() {
    if (mounted_)
        ::umount2(folder_.toLocal8Bit().constData(), MNT_DETACH);
}

void SmallDisk::fill(int keepFreeBlocks) {
    const QByteArray path = (folder_ + QStringLiteral("/filling")).toLocal8Bit();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const QByteArray block(blockBytes, 'f');
    off_t size = 0;
    while (::write(fd, block.constData(), block.size()) == block.size())
        size += block.size();
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_EQ(::ftruncate(fd, std::max<off_t>(0, size - off_t(keepFreeBlocks) * blockBytes)), 0);
    ::close(fd);
}

void SmallDisk::makeReadOnly() {
    const QByteArray path = folder_.toLocal8Bit();
    ASSERT_EQ(::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
}

} // namespace vesk::test
