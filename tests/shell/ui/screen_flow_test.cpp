#include "connection/connection_screen_state.h"
#include "connection/ui/connection_screen.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scope_screen.h"
#include "shell/ui/routes.h"
#include "shell/ui/screen_stack.h"
#include "shell/ui/velk_scope_app.h"

#include "fake_services.h"
#include "manual_clock.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ScreenFlow, DemoModeOpensTheScopeAndDisconnectLeavesNoScopeRunning) {
    test::ManualScheduler clock;
    test::FakeServices services;
    VelkScopeApp root;
    root.resize(1280, 800);
    auto* home = qobject_cast<ConnectionScreen*>(root.screens().top());
    ASSERT_NE(home, nullptr);

    home->state().enterDemoMode();
    auto* scope = qobject_cast<ScopeScreen*>(root.screens().top());
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(root.screens().depth(), 1);
    EXPECT_EQ(scope->state().ipAddress(), "demo");
    clock.advance(100);
    EXPECT_EQ(scope->state().state().ch1Trace.size(), 256u); // the simulator answered

    // "Disconnect", then the demo again: only the new scope polls.
    QPointer<ScopeScreen> first = scope;
    root.screens().replace(Routes::connectionScreen()());
    EXPECT_FALSE(first->state().isPolling());
    qobject_cast<ConnectionScreen*>(root.screens().top())->state().enterDemoMode();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(root.findChildren<ScopeScreen*>().size(), 1);
}

} // namespace
} // namespace vesk
