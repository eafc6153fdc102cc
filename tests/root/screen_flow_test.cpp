#include "connection/connection_screen_state.h"
#include "connection/ui/connection_screen.h"
#include "device/endpoints.h"
#include "piano/piano_screen_state.h"
#include "piano/ui/piano_screen.h"
#include "response/response_screen_state.h"
#include "response/ui/response_screen.h"
#include "root/app_entry.h"
#include "root/screen_stack.h"
#include "root/velk_scope_app.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scope_screen.h"
#include "signal/display_description.h"

#include "fake_device.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ScreenFlow, DemoModeOpensTheScopeAndDisconnectLeavesNoScopeRunning) {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeHttpServer device;
    device.setRoute(endpoints::status, {.body = "{}"});
    device.setRoute(endpoints::trace, {.status = 503});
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

// The oscilloscope asks for the piano, and the piano opens over it with what its display shows at
// that moment: the preview draws the traces as the oscilloscope did, and closing the piano
// acquires again.
TEST(ScreenFlow, ThePianoOpensOverTheScopeWithItsDisplay) {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeHttpServer device; // firmware with the piano's tone endpoint
    device.setRoute(endpoints::status, {.body = R"({"firmware_version":"v2.0.0"})"});
    device.setRoute(endpoints::trace, {.status = 503});
    VelkScopeApp root(StartOptions{.device = device.address()});
    root.start(StartOptions{.device = device.address()});
    ASSERT_TRUE(test::spinUntil([&] { return qobject_cast<ScopeScreen*>(root.screens().top()); }));
    auto* scope = qobject_cast<ScopeScreen*>(root.screens().top());
    scope->state().setVoltsPerDiv(1, *GainStep::fromIndex(4));
    scope->state().setTriggerChannel(2);
    scope->state().setChannelSelection(ChannelSelection::ch2);
    const DisplayDescription shown = scope->state().describeDisplay();
    ASSERT_EQ(shown.ch1ScaleIndex, 4);
    ASSERT_EQ(shown.triggerChannel, 2);
    ASSERT_FALSE(shown.showCh1);

    scope->state().requestPianoMode();
    ASSERT_TRUE(test::spinUntil([&] { return root.screens().depth() == 2; }));
    auto* piano = qobject_cast<PianoScreen*>(root.screens().top());
    ASSERT_NE(piano, nullptr);
    EXPECT_EQ(piano->state().inputs().device, scope->state().device());
    EXPECT_EQ(piano->state().inputs().display, shown);
    ASSERT_TRUE(piano->state().inputs().display.calibration);
    EXPECT_EQ(piano->state().inputs().display.calibration(2).zeroCount,
              scope->state().state().calibration(2).zeroCount);
    EXPECT_FALSE(scope->state().isPolling());

    root.navigator().back();
    EXPECT_EQ(root.screens().top(), scope);
    EXPECT_TRUE(scope->state().isPolling());
}

// Key B on the oscilloscope opens the frequency response over it, which has the device to itself:
// the oscilloscope polls again on the way back, unless its acquisition was paused.
TEST(ScreenFlow, KeyBOpensTheFrequencyResponseWhileTheScopeHoldsItsPolling) {
    test::ManualScheduler clock;
    test::FakeServices services;
    VelkScopeApp root(StartOptions{.demo = true});
    root.resize(1280, 800);
    root.show();
    QApplication::setActiveWindow(&root);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused);
        auto* scope = qobject_cast<ScopeScreen*>(root.screens().top());
        ASSERT_NE(scope, nullptr);
        if (paused) {
            scope->state().toggleFetching(); // single
            scope->state().toggleFetching(); // pause
        }
        scope->setFocus();
        QTest::keyClick(scope, Qt::Key_B);
        auto* response = qobject_cast<ResponseScreen*>(root.screens().top());
        ASSERT_NE(response, nullptr);
        EXPECT_FALSE(scope->state().isPolling());
        clock.advance(1000);
        EXPECT_FALSE(scope->state().isPolling());

        QTest::keyClick(response, Qt::Key_Escape);
        EXPECT_EQ(root.screens().top(), scope);
        EXPECT_EQ(scope->state().isPolling(), !paused);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// What each screen asks for in its own words leads to the screen it names: the connection state's
// connected(address) to that device's oscilloscope, the oscilloscope's disconnectRequested() to a
// fresh connection screen.
TEST(ScreenFlow, EachScreensRequestLeadsToTheScreenItNames) {
    test::ManualScheduler clock;
    test::FakeServices services;
    VelkScopeApp root;
    auto* home = qobject_cast<ConnectionScreen*>(root.screens().top());
    ASSERT_NE(home, nullptr);
    emit home->state().connected(QStringLiteral("demo"));
    auto* scope = qobject_cast<ScopeScreen*>(root.screens().top());
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->state().device()->address(), "demo");
    EXPECT_EQ(root.screens().depth(), 1);

    emit scope->state().disconnectRequested();
    auto* again = qobject_cast<ConnectionScreen*>(root.screens().top());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, home);
    EXPECT_EQ(root.screens().depth(), 1);
}

} // namespace
} // namespace vesk
