// Discovery against a real avahi-daemon. Run by scripts/discovery-e2e inside a private network
// namespace where the daemon publishes test services; not part of the ctest suite, because it
// needs root and its own daemon.

#include "connection/connection_screen_state.h"
#include "services/avahi_browser.h"

#include "fake_device.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "log_capture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdlib>

namespace vesk {
namespace {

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

} // namespace
} // namespace vesk
