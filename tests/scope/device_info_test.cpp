#include "common/maker_links.h"
#include "device/simulated_device.h"
#include "scope/scope_screen_state.h"
#include "settings/settings_routes.h"

#include "await.h"
#include "device_test.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"
#include "recording_device.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::FakeNavigator;

TEST(DeviceInfo, StatusRecordVersionAndTheFourActions) {
    test::ManualScheduler clock;
    test::FakeServices services;
    const auto device = std::make_shared<test::RecordingDevice>();
    test::FakeContext ctx;
    ScopeScreenState scope(ctx.context, device);
    scope.open();
    std::vector<ShortcutRow> keys;
    scope.setKeyTable([&keys] { return keys; });
    keys = {{"Space", "Run / stop"}, {"Esc", "Back / close"}};
    device->answer("fetchStatus", {.value = test::jsonObject(R"({"serial_number": "SN-1",
                                                               "firmware_version": null})")});
    test::await(scope.showDeviceInfoDialog());
    ASSERT_EQ(ctx.navigator.moves.size(), 1u);
    ASSERT_EQ(ctx.navigator.moves[0].kind, FakeNavigator::Kind::open);
    const auto info = ctx.navigator.moves[0].route.get<DeviceInfoRoute>(); // a copy: moves grow
    ASSERT_TRUE(info.deviceStatus.has_value());
    EXPECT_EQ(info.deviceStatus->value("serial_number").toString(), "SN-1");
    EXPECT_EQ(info.appVersion, QString("1.2.3"));
    // The help lists the keys of whoever binds them, as it opens.
    EXPECT_EQ(info.shortcuts, keys);

    // Settings opens its dialog; Disconnect goes back to the connection screen; Privacy goes
    // through the platform's URL service and says so when it cannot.
    QSignalSpy disconnects(&scope, &ScopeScreenState::disconnectRequested);
    info.onOpenSettings();
    info.onDisconnect();
    EXPECT_EQ(ctx.navigator.moves[1].route, Route(SettingsRoute{}));
    EXPECT_EQ(disconnects.size(), 1);
    services.urls.succeeds = false;
    info.onPrivacyPolicy();
    EXPECT_EQ(services.urls.opened, std::vector<QUrl>{MakerLinks::privacyPolicy()});
    EXPECT_EQ(ctx.presenter.notices, QStringList{"Could not launch privacy policy"});

    scope.launchUserManual();
    EXPECT_EQ(services.urls.opened.back(), MakerLinks::userManual());
    EXPECT_EQ(ctx.presenter.notices.back(), "Could not launch user manual");

    // A device that answers otherwise: the dialog opens without a record.
    device->answer("fetchStatus", {.failure = test::httpFailure(500)});
    test::await(scope.showDeviceInfoDialog());
    EXPECT_FALSE(ctx.navigator.moves.back().route.get<DeviceInfoRoute>().deviceStatus);

    // The demo device's own record, at once: nothing waits for a network.
    test::FakeContext demoContext;
    ScopeScreenState demo(demoContext.context, std::make_shared<SimulatedDevice>());
    demo.open();
    auto opening = demo.showDeviceInfoDialog();
    EXPECT_TRUE(opening.isReady());
    const auto& demoInfo = demoContext.navigator.moves.at(0).route.get<DeviceInfoRoute>();
    EXPECT_EQ(demoInfo.deviceStatus->value("serial_number").toString(), "DEMO-MODE-123");
}

} // namespace
} // namespace vesk
