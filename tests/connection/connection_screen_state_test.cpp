#include "connection/connection_screen_state.h"
#include "connection/device_memory.h"

#include "await.h"
#include "fake_device.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "log_capture.h"
#include "manual_clock.h"

#include "device/device_address.h"
#include "device/http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vesk {
namespace {

DiscoveredDevice device(const QString& name, const QString& host, const QString& address) {
    return {name, host, address.isEmpty() ? QStringList() : QStringList{address}, 80};
}

QStringList names(const std::vector<DiscoveredDevice>& list) {
    QStringList out;
    for (const auto& d : list)
        out << d.instanceName;
    return out;
}

class ConnectionStateTest : public ::testing::Test {
protected:
    test::ManualScheduler clock;
    test::FakeServices services;
    test::LogCapture log;
    test::FakeContext ctx;
    ConnectionScreenState state{ctx.context};
    QSignalSpy connections{&state, &ConnectionScreenState::connected};

    // The addresses announced as connected, in order.
    QStringList connectedTo() const {
        QStringList addresses;
        for (const QList<QVariant>& args : connections)
            addresses << args.at(0).toString();
        return addresses;
    }

    // Opens the screen and lets discovery start.
    void openAndBrowse() {
        state.open();
        clock.advance(ConnectionScreenState::discoveryDelayMs);
        ASSERT_EQ(services.browser.listeners.size(), 1u);
    }
    void report(const DiscoveredDevice& d) { services.browser.listeners.back().found(d); }
};

TEST_F(ConnectionStateTest, DiscoveryWaitsThenBrowsesHttpServices) {
    state.open();
    clock.advance(499);
    EXPECT_TRUE(services.browser.startedTypes.isEmpty());
    clock.advance(1);
    EXPECT_EQ(services.browser.startedTypes, QStringList{"_http._tcp"});
    EXPECT_TRUE(state.isDiscovering());
}

TEST_F(ConnectionStateTest, OnlyNamedDevicesWithAnAddressAreListedOncePerAddress) {
    openAndBrowse();
    report(device("Velk-Scope 1A2B3C4D", "velk-1.local", "10.0.0.5"));
    report(device("Office Printer", "printer.local", "10.0.0.9"));
    report(device("VESK Meter 99", "meter.local", "")); // no address
    report(device("", "vesk.local", "10.0.0.7"));       // no name
    report(device("my vesk box", "box.local", "10.0.0.6"));
    report(device("Velk-Scope renamed", "velk-1.local", "10.0.0.5")); // same address: replaces
    EXPECT_EQ(names(state.discoveredServices()),
              QStringList({"Velk-Scope renamed", "my vesk box"}));
    if (const auto& lost = services.browser.listeners.back().lost)
        lost(device("my vesk box", "box.local", "10.0.0.6"));
    EXPECT_EQ(state.discoveredServices().size(), 2u);
}

TEST_F(ConnectionStateTest, TheRememberedDeviceComesFirstAndIsMarked) {
    services.preferences.values[DeviceMemory::key] = QStringLiteral("1a2b3c4d");
    openAndBrowse();
    report(device("Vesk Scope A", "vesk-aaaa.local", "10.0.0.1"));
    report(device("Vesk Scope B", "vesk-1A2B3C4D.local", "10.0.0.2")); // id from the host name
    report(device("Vesk Scope C", "", "10.0.0.3"));
    const auto sorted = state.sortedDiscoveredServices();
    EXPECT_EQ(names(sorted), QStringList({"Vesk Scope B", "Vesk Scope A", "Vesk Scope C"}));
    EXPECT_TRUE(state.isLastUsed(sorted[0]));
    EXPECT_FALSE(state.isLastUsed(sorted[1]));
}

TEST_F(ConnectionStateTest, RescanSupersedesAnEarlierStartAndEmptiesTheList) {
    openAndBrowse();
    report(device("vesk one", "", "10.0.0.1"));
    state.startDiscovery();
    EXPECT_TRUE(state.discoveredServices().empty());
    EXPECT_EQ(services.browser.stopped, std::vector<int>{1});
    clock.advance(200);
    state.startDiscovery(); // a second rescan within the wait
    clock.advance(1000);
    EXPECT_EQ(services.browser.startedTypes.size(), 2); // the first start plus one rescan
    state.close();
    EXPECT_EQ(services.browser.stopped, (std::vector<int>{1, 2}));
}

TEST_F(ConnectionStateTest, BrowseFailureIsLoggedAndTheScreenStaysUsable) {
    services.browser.startError = "Daemon not running";
    state.open();
    clock.advance(500);
    EXPECT_EQ(log.lines(), QStringList{"Discovery failed: Daemon not running"});
    EXPECT_FALSE(state.isDiscovering());
    EXPECT_EQ(state.discoveryProblem(), QString("Discovery unavailable: Avahi daemon not running"));
    // A rescan tries again and clears the line while it waits.
    services.browser.startError.clear();
    state.startDiscovery();
    EXPECT_FALSE(state.discoveryProblem().has_value());
    clock.advance(500);
    EXPECT_TRUE(state.isDiscovering());
}

TEST_F(ConnectionStateTest, ConnectOutcomes) {
    test::FakeHttpServer device;
    state.open();

    // Blank field: no request at all.
    state.setAddressText("   ");
    test::await(state.connectTo(std::nullopt, std::nullopt));
    EXPECT_EQ(state.errorMessage(), QString("Please enter an IP address."));
    EXPECT_TRUE(device.requests().empty());

    // 500: the device is there but unhappy.
    device.setRoute("/api/v1/system/status", {.status = 500});
    state.setAddressText(" " + device.address() + " ");
    test::await(state.connectTo(std::nullopt, std::nullopt));
    EXPECT_EQ(state.errorMessage(),
              "Device found at " + device.address() + " but returned status 500");
    EXPECT_FALSE(state.isConnecting());

    // Nothing answers within 3 s.
    device.setRoute("/api/v1/system/status", {.mode = test::Route::Mode::hang});
    auto hanging = state.connectTo(std::nullopt, std::nullopt);
    EXPECT_TRUE(state.isConnecting());
    ASSERT_TRUE(device.waitForRequests(2));
    clock.advance(ConnectionScreenState::statusTimeLimitMs);
    test::await(std::move(hanging));
    EXPECT_EQ(state.errorMessage(), "Cannot connect to device (" + device.address() + ").");

    // 200 by a typed IPv4 address: connects, remembers nothing (no id in the address).
    services.preferences.values[DeviceMemory::key] = QStringLiteral("cafef00d");
    device.setRoute("/api/v1/system/status", {.body = "{}"});
    test::await(state.connectTo(std::nullopt, std::nullopt));
    EXPECT_EQ(connectedTo(), QStringList{device.address()});
    EXPECT_EQ(services.preferences.values[DeviceMemory::key].toString(), "cafef00d");
    EXPECT_FALSE(state.errorMessage().has_value());

    // 200 for a discovered device: its id is remembered, lower-cased.
    test::await(state.connectTo(QString("DEADBEEF"), device.address()));
    EXPECT_EQ(services.preferences.values[DeviceMemory::key].toString(), "deadbeef");
    EXPECT_EQ(connectedTo(), QStringList(2, device.address()));
}

// Only a host (name, IPv4 or bracketed IPv6) and a port reach the request; anything else fails
// without a request, and a huge paste is cut short in the message.
TEST_F(ConnectionStateTest, TypedAddressesAreCheckedBeforeAnyRequest) {
    test::FakeHttpServer device;
    device.setRoute("/api/v1/system/status", {.body = "{}"});
    state.open();
    const QString port = QString::number(device.port());
    const struct {
        QString typed;
        bool valid;
    } cases[] = {
        {"127.0.0.1:" + port, true},
        {"localhost:" + port, true},
        {"[::1]:" + port, true},
        {"vesk-5c0e.local", true},
        {"127.0.0.1:" + port + "/../x?y#z", false},
        {"127.0.0.1:" + port + "?reset=1", false},
        {"127.0.0.1:0", false},
        {"127.0.0.1:65536", false},
        {"127.0.0.1:" + port + ":1", false},
        {"user@127.0.0.1", false},
        {"300.1.1.1", false},
        {"[::1", false},
        {"-bad-.local", false},
        {"host name", false},
        {QString(100000, 'a'), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidDeviceAddress(c.typed), c.valid) << c.typed.left(80).toStdString();
        if (c.valid)
            continue;
        state.setAddressText(c.typed);
        test::await(state.connectTo(std::nullopt, std::nullopt));
        ASSERT_TRUE(state.errorMessage().has_value());
        EXPECT_TRUE(state.errorMessage()->startsWith("Cannot connect to device ("));
        EXPECT_LE(state.errorMessage()->size(), 100);
    }
    EXPECT_TRUE(device.requests().empty());
    EXPECT_TRUE(connectedTo().isEmpty());
}

TEST_F(ConnectionStateTest, DemoModeStopsDiscoveryWithoutARequest) {
    openAndBrowse();
    QSignalSpy requests(&networkManager(), &QNetworkAccessManager::finished);
    state.enterDemoMode();
    EXPECT_EQ(connectedTo(), QStringList{"demo"});
    EXPECT_EQ(services.browser.stopped, std::vector<int>{1});
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count(), 0);
    EXPECT_TRUE(networkManager().findChildren<QNetworkReply*>().isEmpty());
}

TEST(DeviceMemory, ExtractsTheFirstRunOfEightHexDigits) {
    const struct {
        std::optional<QString> text;
        std::optional<QString> id;
    } cases[] = {
        {QString("Velk-Scope 1A2B3C4D"), QString("1a2b3c4d")},
        {QString("abcdef0123"), QString("abcdef01")},
        {QString("vesk-1a2b.local"), std::nullopt},
        {QString("192.168.100.200"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceMemory::extractDeviceId(c.text), c.id)
            << c.text.value_or("none").toStdString();
}

} // namespace
} // namespace vesk
