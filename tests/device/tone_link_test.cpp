#include "device/tone_link.h"

#include "log_capture.h"

#include <QUdpSocket>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace vesk {
namespace {

// While it lives, the process can open no file or socket: the socket's own failure, made
// without a broken machine.
class NoFreeDescriptors {
public:
    NoFreeDescriptors() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit none = saved_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoFreeDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

private:
    rlimit saved_{};
};

TEST(ToneLink, ASocketThatCannotBeOpenedIsLoggedAndLeavesThePianoSilent) {
    test::LogCapture log;
    ToneLink link(QStringLiteral("127.0.0.1"));
    // A plain counter, not a QSignalSpy: the signal comes while the process can open no file,
    // and the sanitizers' type checks of the spy's code need to read the process's maps.
    int unavailable = 0;
    QObject::connect(&link, &ToneLink::unavailable, [&unavailable] { ++unavailable; });
    {
        // What the network module sets up at its first socket, it sets up here.
        QUdpSocket first;
        first.bind(QHostAddress::LocalHost, 0);
    }
    {
        NoFreeDescriptors none;
        link.open();
    }
    const QStringList lines = log.linesStartingWith("PianoScreen: ");
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("PianoScreen: failed to open UDP socket: "))
        << lines[0].toStdString();
    EXPECT_GT(lines[0].size(), QStringLiteral("PianoScreen: failed to open UDP socket: ").size())
        << "the error follows";
    EXPECT_EQ(unavailable, 1);
    link.send(440);
    EXPECT_EQ(link.sentCount(), 0) << "every send is skipped";
}

} // namespace
} // namespace vesk
