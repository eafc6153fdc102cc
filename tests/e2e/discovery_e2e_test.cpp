// Discovery against a real avahi-daemon, as the connection screen and `vesk_cli discover` do it.
// Run by scripts/discovery-e2e inside a private network namespace where the daemon publishes test
// services; ctest runs that script, which needs root and its own daemon.

#include "connection/connection_screen_state.h"
#include "services/avahi_browser.h"

#include "fake_device.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "log_capture.h"

#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdlib>

namespace vesk {
namespace {

struct CliRun {
    int exitCode = -1;
    QStringList lines; // of standard output, sorted: the devices come in the order they answer
    QString err;
};

// `vesk_cli discover` as a script runs it, looking for two seconds.
CliRun discoverWithCli(const QStringList& options = {}, const QString& timeoutS = "2") {
    QProcess process;
    process.start(
        QStringLiteral(VESK_CLI_PROGRAM),
        options + QStringList{QStringLiteral("discover"), QStringLiteral("--timeout"), timeoutS});
    if (!test::spinUntil([&] { return process.state() == QProcess::NotRunning; }, 15000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    CliRun run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAllStandardOutput())
                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
               QString::fromUtf8(process.readAllStandardError())};
    run.lines.sort();
    return run;
}

class DiscoveryE2E : public ::testing::Test {
protected:
    void SetUp() override {
        // Fakes for everything but the browser, which is the real one.
        platform::Registry::instance().setServiceBrowser(
            std::make_unique<host::AvahiServiceBrowser>());
    }
    test::FakeServices services;
};

TEST_F(DiscoveryE2E, ListsExactlyTheVeskAndVelkServicesWithHostAndAddress) {
    if (!std::getenv("VESK_E2E_PUBLISHED"))
        GTEST_SKIP() << "needs the published test services (scripts/discovery-e2e)";
    test::LogCapture log;
    test::FakeContext ctx;
    ConnectionScreenState state(ctx.context);
    state.open();
    ASSERT_TRUE(test::spinUntil([&] { return state.discoveredServices().size() >= 2; }, 10000))
        << log.lines().join("\n").toStdString();
    test::spinUntil([] { return false; }, 1500); // a third report would arrive by now
    QStringList seen;
    for (const auto& d : state.discoveredServices())
        seen << d.instanceName + " @ " + d.hostName + " (" + d.addresses.join(",") + ")";
    seen.sort();
    EXPECT_EQ(seen, QStringList({"VESK Meter 99 @ vesk2.local (127.0.0.2)",
                                 "Velk-Scope 1A2B3C4D @ velkhost.local (127.0.0.1)"}));
    state.close();
}

// The program without a window finds what the connection screen finds: the printer is no device.
TEST_F(DiscoveryE2E, ListsTheSameServicesThroughTheCommandLine) {
    if (!std::getenv("VESK_E2E_PUBLISHED"))
        GTEST_SKIP() << "needs the published test services (scripts/discovery-e2e)";
    const CliRun run = discoverWithCli();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // An id only where the name carries one; the port where it is not the device's 80.
    EXPECT_EQ(run.lines, QStringList({"-\t127.0.0.2:8081\tVESK Meter 99",
                                      "1a2b3c4d\t127.0.0.1:8080\tVelk-Scope 1A2B3C4D"}));
}

TEST_F(DiscoveryE2E, FindsTheDeviceEmulatorAndConnectsToIt) {
    const char* expected = std::getenv("VESK_E2E_EMULATOR_NAME");
    if (!expected)
        GTEST_SKIP() << "needs the device emulator announced (scripts/discovery-e2e)";
    test::LogCapture log;
    test::FakeContext ctx;
    ConnectionScreenState state(ctx.context);
    state.open();
    ASSERT_TRUE(test::spinUntil([&] { return !state.discoveredServices().empty(); }, 10000))
        << log.lines().join("\n").toStdString();
    const DiscoveredDevice found = state.discoveredServices().front();
    EXPECT_EQ(found.instanceName, QString::fromUtf8(expected));
    ASSERT_EQ(found.addresses, QStringList{"127.0.0.1"});

    // Chosen from the list as a user would: the program connects to the emulator on port 80.
    QSignalSpy connections(&state, &ConnectionScreenState::connected);
    state.connectTo(ConnectionScreenState::deviceIdOf(found), found.addresses.first());
    ASSERT_TRUE(test::spinUntil([&] { return !connections.isEmpty(); }, 5000))
        << state.errorMessage().value_or("no answer").toStdString();
    EXPECT_EQ(connections.back().at(0).toString(), "127.0.0.1");
    state.close();
}

TEST_F(DiscoveryE2E, FindsTheDeviceEmulatorThroughTheCommandLine) {
    const char* expected = std::getenv("VESK_E2E_EMULATOR_NAME");
    if (!expected)
        GTEST_SKIP() << "needs the device emulator announced (scripts/discovery-e2e)";
    const QString name = QString::fromUtf8(expected);
    const CliRun run = discoverWithCli({QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Announced on port 80, so the address needs no port; the id is the name's, as the
    // connection screen keeps it (lower case).
    EXPECT_EQ(run.lines, QStringList(QStringLiteral(R"([{"address":"127.0.0.1","host":"velkhost.)"
                                                    R"(local","id":"%1","name":"%2"}])")
                                         .arg(name.section(QLatin1Char(' '), 1).toLower(), name)));
}

TEST_F(DiscoveryE2E, WithoutADaemonTheBrowseFailsAtOnceAndIsLogged) {
    if (!std::getenv("VESK_E2E_NO_DAEMON"))
        GTEST_SKIP() << "needs a namespace without avahi-daemon (scripts/discovery-e2e)";
    test::LogCapture log;
    test::FakeContext ctx;
    ConnectionScreenState state(ctx.context);
    state.open();
    ASSERT_TRUE(test::spinUntil([&] { return !log.lines().isEmpty(); }, 3000));
    EXPECT_EQ(log.lines(), QStringList{"Discovery failed: Daemon not running"});
}

TEST_F(DiscoveryE2E, WithoutADaemonTheCommandLineSaysWhyAtOnceAndFails) {
    if (!std::getenv("VESK_E2E_NO_DAEMON"))
        GTEST_SKIP() << "needs a namespace without avahi-daemon (scripts/discovery-e2e)";
    // Told at once, not after the whole time of looking (which is longer than this test waits).
    const CliRun run = discoverWithCli({}, QStringLiteral("60"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.lines.isEmpty()) << run.lines.join("\n").toStdString();
    EXPECT_EQ(run.err, "vesk_cli: Discovery unavailable: Avahi daemon not running\n");
}

} // namespace
} // namespace vesk
