#include "connection/connection_screen_state.h"
#include "connection/device_memory.h"
#include "connection/device_text.h"

#include "await.h"
#include "fake_device.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "recording_device.h"

#include "device/device_address.h"
#include "device/http.h"
#include "device/scope_client.h"
#include "device/simulated_device.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// An empty address gives an empty list, not a list holding one empty string, so the device counts
// as having no address.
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
    // The devices the connection test was handed, for the addresses it asked for.
    std::shared_ptr<test::RecordingDevice> probed = std::make_shared<test::RecordingDevice>();
    QStringList asked;
    ConnectionScreenState state{ctx.context, [this](const QString& address) {
                                    asked << address;
                                    return probed;
                                }};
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
    // Needs a browse to have started, since back() on an empty list is undefined.
    void report(const DiscoveredDevice& d) { services.browser.listeners.back().found(d); }
};

TEST_F(ConnectionStateTest, DiscoveryWaitsThenBrowsesHttpServices) {
    state.open();
    // One millisecond short of the wait, so the next step shows the exact moment the browse
    // begins.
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
    // Whether or not the state sets a callback for lost services, a loss must leave the device
    // listed.
    if (const auto& lost = services.browser.listeners.back().lost)
        lost(device("my vesk box", "box.local", "10.0.0.6"));
    EXPECT_EQ(state.discoveredServices().size(), 2u);
}

// Any device may announce the remembered id: only the one at the address where the remembered
// device answered is marked and listed first. Settings from before the address was kept mark none.
TEST(ConnectionState, TheRememberedDeviceIsTheRememberedIdAtItsAddress) {
    const struct {
        const char* what;
        std::optional<QString> storedAddress;
        QStringList order;
        QString marked; // empty: none
    } cases[] = {
        {"id from the host name, at the stored address",
         QString("10.0.0.2"),
         {"Vesk Scope B", "Vesk Scope A", "Vesk Scope C 1A2B3C4D", "Vesk Scope D"},
         "Vesk Scope B"},
        {"the id elsewhere only",
         QString("10.0.0.9"),
         {"Vesk Scope A", "Vesk Scope B", "Vesk Scope C 1A2B3C4D", "Vesk Scope D"},
         ""},
        {"another id at the stored address",
         QString("10.0.0.4"),
         {"Vesk Scope A", "Vesk Scope B", "Vesk Scope C 1A2B3C4D", "Vesk Scope D"},
         ""},
        {"old settings: the id alone",
         std::nullopt,
         {"Vesk Scope A", "Vesk Scope B", "Vesk Scope C 1A2B3C4D", "Vesk Scope D"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ManualScheduler clock;
        test::FakeServices services;
        services.preferences.values["last_connected_device_id"] = QStringLiteral("1a2b3c4d");
        if (c.storedAddress)
            services.preferences.values["last_connected_device_address"] = *c.storedAddress;
        test::FakeContext ctx;
        ConnectionScreenState state(ctx.context);
        state.open();
        clock.advance(ConnectionScreenState::discoveryDelayMs);
        ASSERT_EQ(services.browser.listeners.size(), 1u);
        const auto& found = services.browser.listeners.back().found;
        found(device("Vesk Scope A", "vesk-aaaa.local", "10.0.0.1"));
        found(device("Vesk Scope B", "vesk-1A2B3C4D.local", "10.0.0.2"));
        found(device("Vesk Scope C 1A2B3C4D", "", "10.0.0.3"));
        found(device("Vesk Scope D", "vesk-cafe0000.local", "10.0.0.4"));
        const auto sorted = state.sortedDiscoveredServices();
        EXPECT_EQ(names(sorted), c.order);
        QString marked;
        for (const auto& d : sorted)
            if (state.isLastUsed(d))
                marked += d.instanceName;
        EXPECT_EQ(marked, c.marked);
    }
}

// A flood of announcements: the list shows the first 64 found and counts the others, keeps the
// remembered device first wherever it came, and keeps no more of a name than a DNS-SD name holds.
TEST_F(ConnectionStateTest, AFloodIsListedUpToTheCapAndCounted) {
    services.preferences.values["last_connected_device_id"] = QStringLiteral("1a2b3c4d");
    services.preferences.values["last_connected_device_address"] = QStringLiteral("10.0.3.231");
    openAndBrowse();
    for (int i = 0; i < 1000; ++i) {
        const QString address = QString("10.0.%1.%2").arg(i / 256).arg(i % 256);
        const QString name = i == 999 ? "Vesk 1A2B3C4D" : QString("Vesk Scope %1").arg(i);
        report(device(name, "vesk.local", address));
        report(device(name, "vesk.local", address)); // reported twice: still one device
    }
    EXPECT_EQ(state.discoveredServices().size(), 1000u);
    const auto listed = state.sortedDiscoveredServices();
    ASSERT_EQ(listed.size(), std::size_t(ConnectionScreenState::maxListedDevices));
    EXPECT_EQ(listed.front().instanceName, "Vesk 1A2B3C4D");
    EXPECT_EQ(listed[1].instanceName, "Vesk Scope 0");
    EXPECT_EQ(listed.back().instanceName, "Vesk Scope 62");
    EXPECT_EQ(state.unlistedDeviceCount(), 1000 - 64);

    // Names and hosts no announcement can hold are cut; only the first address is kept.
    const QString huge = "vesk " + QString(100000, 'n');
    report({huge, QString(100000, 'h'), {"10.1.0.1", "10.1.0.2"}, 80});
    const DiscoveredDevice& kept = state.discoveredServices().back();
    EXPECT_EQ(kept.instanceName, huge.left(ConnectionScreenState::maxInstanceNameLength));
    EXPECT_EQ(kept.hostName.size(), ConnectionScreenState::maxHostNameLength);
    EXPECT_EQ(kept.addresses, QStringList{"10.1.0.1"});
}

TEST_F(ConnectionStateTest, RescanSupersedesAnEarlierStartAndEmptiesTheList) {
    openAndBrowse();
    report(device("vesk one", "", "10.0.0.1"));
    state.startDiscovery();
    EXPECT_TRUE(state.discoveredServices().empty());
    // The running browse is stopped by the rescan itself, before the wait for the new one is over.
    EXPECT_EQ(services.browser.stopped, std::vector<int>{1});
    clock.advance(200);
    state.startDiscovery(); // a second rescan within the wait
    // Long enough for both waits to run out: if the start asked for 200 ms earlier still fired, a
    // third browse would be counted below.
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
    // The log keeps the browser's own error text, while the user reads a different wording.
    EXPECT_EQ(state.discoveryProblem(), QString("Discovery unavailable: Avahi daemon not running"));
    // A rescan tries again and clears the line while it waits.
    services.browser.startError.clear();
    state.startDiscovery();
    EXPECT_FALSE(state.discoveryProblem().has_value());
    clock.advance(500);
    EXPECT_TRUE(state.isDiscovering());
}

TEST_F(ConnectionStateTest, ConnectOutcomes) {
    const QString address = QStringLiteral("10.0.0.9:8080");
    state.open();

    // Blank field: no request at all.
    state.setAddressText("   ");
    test::await(state.connectTo(std::nullopt, std::nullopt));
    EXPECT_EQ(state.errorMessage(), QString("Please enter an IP address."));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(probed->calls().empty());

    // 500: the device is there but unhappy.
    probed->answer("probe", {.failure = test::httpFailure(500)});
    state.setAddressText(" " + address + " ");
    test::await(state.connectTo(std::nullopt, std::nullopt));
    EXPECT_EQ(state.errorMessage(), "Device found at " + address + " but returned status 500");
    EXPECT_FALSE(state.isConnecting());
    EXPECT_EQ(asked, QStringList{address});
    EXPECT_EQ(probed->calls(), (std::vector<test::Call>{{"probe", "3000 ms"}}));

    // Nothing answers within 3 s.
    probed->answer("probe", {.failure = test::failureOf(FailureKind::timedOut, "timed out"),
                             .delayMs = ConnectionScreenState::statusTimeLimitMs});
    auto hanging = state.connectTo(std::nullopt, std::nullopt);
    EXPECT_TRUE(state.isConnecting());
    clock.advance(ConnectionScreenState::statusTimeLimitMs);
    test::await(std::move(hanging));
    EXPECT_EQ(state.errorMessage(), "Cannot connect to device (" + address + ").");
    EXPECT_FALSE(state.isConnecting());

    // 200 by a typed IPv4 address: connects, remembers nothing (no id in the address).
    services.preferences.values["last_connected_device_id"] = QStringLiteral("cafef00d");
    services.preferences.values["last_connected_device_address"] = QStringLiteral("10.0.0.8");
    probed->answer("probe", {});
    test::await(state.connectTo(std::nullopt, std::nullopt));
    EXPECT_EQ(connectedTo(), QStringList{address});
    EXPECT_EQ(services.preferences.values["last_connected_device_id"].toString(), "cafef00d");
    EXPECT_EQ(services.preferences.values["last_connected_device_address"].toString(), "10.0.0.8");
    EXPECT_FALSE(state.errorMessage().has_value());

    // 200 for a discovered device: its id is remembered, lower-cased, with the address it
    // answered at.
    const QString discovered = QStringLiteral("10.0.0.10");
    test::await(state.connectTo(QString("DEADBEEF"), discovered));
    EXPECT_EQ(asked.back(), discovered);
    EXPECT_EQ(services.preferences.values["last_connected_device_id"].toString(), "deadbeef");
    EXPECT_EQ(services.preferences.values["last_connected_device_address"].toString(), discovered);
    EXPECT_EQ(connectedTo(), (QStringList{address, discovered}));
}

// Only a host (name, IPv4 or bracketed IPv6) and a port reach the request; anything else fails
// without a request, and a huge paste is cut short in the message.
TEST_F(ConnectionStateTest, TypedAddressesAreCheckedBeforeAnyRequest) {
    state.open();
    const QString port = QStringLiteral("8080");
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
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(probed->calls().empty());
    EXPECT_TRUE(connectedTo().isEmpty());
}

// The connection test asks the device it is handed for the address as typed, the demo's name
// too, gives it 3 s and says what that device answered.
TEST(ConnectionState, TheConnectionTestAsksTheDeviceItIsHanded) {
    test::FakeServices services;
    test::FakeContext ctx;
    const auto device = std::make_shared<test::RecordingDevice>();
    QStringList asked;
    ConnectionScreenState state(ctx.context, [&](const QString& address) {
        asked << address;
        return device;
    });
    QSignalSpy connections(&state, &ConnectionScreenState::connected);
    state.open();
    state.setAddressText(" demo ");
    const struct {
        DeviceFailure failure;
        const char* message;
    } failures[] = {
        {{FailureKind::httpStatus, 503, {}}, "Device found at demo but returned status 503"},
        {{FailureKind::timedOut, 0, {}}, "Cannot connect to device (demo)."},
        {{FailureKind::hostNotFound, 0, {}}, "Cannot connect to device (demo)."},
    };
    for (const auto& f : failures) {
        device->answer("probe", {.failure = f.failure});
        test::await(state.connectTo(std::nullopt, std::nullopt));
        EXPECT_EQ(state.errorMessage(), QString(f.message));
        EXPECT_EQ(connections.count(), 0);
    }
    device->answer("probe", {});
    test::await(state.connectTo(std::nullopt, std::nullopt));
    EXPECT_FALSE(state.errorMessage().has_value());
    ASSERT_EQ(connections.count(), 1);
    EXPECT_EQ(connections.at(0).at(0).toString(), "demo");
    EXPECT_EQ(asked, QStringList(4, "demo"));
    EXPECT_EQ(device->calls(), std::vector<test::Call>(4, {"probe", "3000 ms"}));
    EXPECT_EQ(ConnectionScreenState::statusTimeLimitMs, 3000);

    // What the program hands the screen: the network device, the demo's name included.
    EXPECT_NE(dynamic_cast<ScopeClient*>(networkDevice(demoDeviceAddress()).get()), nullptr);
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
    // Ten hex digits in a row yield the first eight: abcdef0123 gives abcdef01. The dots of an
    // IPv4 address break it into runs of at most three digits, so it yields no id.
    for (const auto& c : cases)
        EXPECT_EQ(DeviceMemory::extractDeviceId(c.text), c.id)
            << c.text.value_or("none").toStdString();
}

// Names come from anyone on the network: what is shown of them has no control characters and
// nothing that reorders or hides text (bidirectional overrides, embeddings, isolates and marks,
// zero-width characters); ordinary text of any script stays as it is.
TEST(DeviceText, ShownTextDropsControlAndFormattingCharacters) {
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {"Vesk Scope 1A2B3C4D", "Vesk Scope 1A2B3C4D"},
        {QString::fromUtf8("Vesk \u202E4D3C2B1A\u202C"), "Vesk 4D3C2B1A"},
        {QString::fromUtf8("Vesk \u202A\u202B\u202D\u2066\u2067\u2068\u2069x"), "Vesk x"},
        {QString::fromUtf8("Ve\u200Bsk\u200E\u200F\u061C\uFEFF\u2060"), "Vesk"},
        {QString::fromUtf8("Vesk\nScope\t\r\u0007\u2028\u2029\u0085"), "VeskScope"},
        {QString::fromUtf8("Vesk \u05D0\u05D1 \u00E9\u4E2D \U0001F50C"),
         QString::fromUtf8("Vesk \u05D0\u05D1 \u00E9\u4E2D \U0001F50C")},
        {QString("Vesk ") + QChar(0xD800) + "x", QString("Vesk ") + QChar(0xFFFD) + "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownText(c.text), c.shown) << c.text.toStdString();

    const QString plug = QString::fromUtf8("ab\U0001F50C");
    EXPECT_EQ(boundedText(plug, 4), plug);
    EXPECT_EQ(boundedText(plug, 3), "ab"); // never half a character
    EXPECT_EQ(boundedText(plug, 2), "ab");
}

} // namespace
} // namespace vesk
