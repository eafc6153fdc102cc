#include "connection/connection_screen_state.h"
#include "connection/ui/connection_screen.h"
#include "root/screen_stack.h"
#include "root/velk_scope_app.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scope_screen.h"

#include "fake_device.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ScreenFlow, DemoModeOpensTheScopeAndDisconnectLeavesNoScopeRunning) {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeHttpServer device;
    device.setRoute("/api/v1/system/status", {.body = "{}"});
    device.setRoute("/api/v1/scope/trace", {.status = 503});
    VelkScopeApp root;
    root.resize(1280, 800);
    auto* home = qobject_cast<ConnectionScreen*>(root.screens().top());
    ASSERT_NE(home, nullptr);

    home->state().enterDemoMode();
    auto* scope = qobject_cast<ScopeScreen*>(root.screens().top());
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(root.screens().depth(), 1);
    EXPECT_EQ(scope->state().device()->address(), "demo");
    clock.advance(100);
    EXPECT_EQ(scope->state().state().ch1Trace.size(), 256u); // the simulator answered

    // "Disconnect", then a real device: the demo scope is gone and never polls again.
    QPointer<ScopeScreen> first = scope;
    scope->state().disconnectDevice();
    EXPECT_FALSE(first->state().isPolling());
    home = qobject_cast<ConnectionScreen*>(root.screens().top());
    ASSERT_NE(home, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    test::ReplyCounter replies(device);
    home->state().setAddressText(device.address());
    home->state().connectTo(std::nullopt, std::nullopt);
    ASSERT_TRUE(replies.waitFor(1));
    auto* second = qobject_cast<ScopeScreen*>(root.screens().top());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->state().device()->address(), device.address());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(root.findChildren<ScopeScreen*>().size(), 1);
    // Disconnecting stops every request to the device.
    ASSERT_TRUE(device.waitForRequests(2)); // the test, then the status sync
    second->state().disconnectDevice();
    const auto asked = device.requests().size();
    ASSERT_TRUE(replies.waitFor(asked));
    clock.advance(20000);
    EXPECT_EQ(device.requests().size(), asked);
}

} // namespace
} // namespace vesk
