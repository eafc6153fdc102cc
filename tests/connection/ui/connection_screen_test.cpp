#include "connection/connection_screen_state.h"
#include "connection/device_memory.h"
#include "connection/ui/connection_screen.h"
#include "connection/ui/device_entry.h"
#include "connection/ui/wifi_setup_dialog.h"
#include "connection/wifi_setup_dialog_state.h"
#include "settings/theme_manager.h"

#include "await.h"
#include "fake_device.h"
#include "fake_navigator.h"
#include "fake_presenter.h"
#include "fake_services.h"
#include "manual_clock.h"
#include "recording_device.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ConnectionScreenView, TheRememberedDeviceIsListedFirstAndHighlighted) {
    test::ManualScheduler clock;
    test::FakeServices services;
    services.preferences.values["last_connected_device_id"] = QStringLiteral("1a2b3c4d");
    services.preferences.values["last_connected_device_address"] = QStringLiteral("10.0.0.2");
    test::FakeContext ctx;
    ConnectionScreen screen(ctx.context);
    screen.resize(1280, 800);
    screen.show();
    clock.advance(ConnectionScreenState::discoveryDelayMs);
    ASSERT_EQ(services.browser.listeners.size(), 1u);
    services.browser.listeners[0].found({"Vesk Scope A", "a.local", {"10.0.0.1"}, 80});
    services.browser.listeners[0].found({"Velk-Scope 1A2B3C4D", "b.local", {"10.0.0.2"}, 80});

    QCoreApplication::processEvents(); // lay the new entries out
    const auto entries = screen.panel()->findChildren<DeviceEntry*>();
    ASSERT_EQ(entries.size(), 2);
    const DeviceEntry* first = entries[0]->y() < entries[1]->y() ? entries[0] : entries[1];
    const DeviceEntry* second = first == entries[0] ? entries[1] : entries[0];
    EXPECT_EQ(first->device().instanceName, "Velk-Scope 1A2B3C4D");
    EXPECT_TRUE(first->isLastUsed());
    EXPECT_FALSE(second->isLastUsed());

    // As drawn over the screen's background: the remembered entry has a CH1-tinted fill and a
    // CH1 border, the other a neutral light wash.
    QImage image(screen.panel()->size(), QImage::Format_ARGB32);
    image.fill(ThemeManager::instance().backgroundColor());
    screen.panel()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    auto at = [&](const DeviceEntry* e, int x, int y) {
        return image.pixelColor(e->mapTo(screen.panel(), QPoint(x, y)));
    };
    const QColor highlighted = at(first, first->width() / 2, 5);
    const QColor plain = at(second, second->width() / 2, 5);
    const QColor border = at(first, first->width() / 2, 0);
    EXPECT_GT(highlighted.blue() - highlighted.green(), plain.blue() - plain.green() + 15)
        << highlighted.name().toStdString() << " vs " << plain.name().toStdString();
    EXPECT_GT(border.blue(), 150) << border.name().toStdString();
    screen.dispose();
}

// An error line under the address field does not move Connect (nor anything else on the screen).
TEST(ConnectionScreenView, ConnectStaysWhereItIsWhenAnErrorAppears) {
    test::ManualScheduler clock;
    test::FakeServices services;
    const auto device = std::make_shared<test::RecordingDevice>();
    device->answer("probe", {.failure = test::httpFailure(404)});
    const QString address = QStringLiteral("10.0.0.9");
    test::FakeContext ctx;
    ConnectionScreen screen(ctx.context, [&](const QString&) { return device; });
    screen.resize(1280, 800);
    screen.show();
    QPushButton* connect = nullptr;
    for (auto* b : screen.panel()->findChildren<QPushButton*>())
        if (b->text() == "Connect")
            connect = b;
    ASSERT_NE(connect, nullptr);
    // Where Connect is on the screen (the panel is shown, scaled to fit, in a graphics view).
    auto shownAt = [&] {
        QCoreApplication::processEvents();
        const QGraphicsProxyWidget* proxy = screen.panel()->graphicsProxyWidget();
        const QPointF inScene = proxy->mapToScene(connect->mapTo(screen.panel(), QPoint()));
        return proxy->scene()->views().value(0)->mapFromScene(inScene);
    };
    const QPoint before = shownAt();

    const struct {
        QString typed;
        QString error;
    } cases[] = {
        {"", "Please enter an IP address."},
        {"no such/host", "Cannot connect to device (no such/host)."},
        {address, "Device found at " + address + " but returned status 404"},
        // Longer than two lines: cut, and whole in the tooltip.
        {QString(200, 'x') + " y", "Cannot connect to device (" + QString(63, 'x') + "\u2026)."},
    };
    for (const auto& c : cases) {
        screen.setAddress(c.typed);
        test::await(screen.state().connectTo(std::nullopt, std::nullopt));
        QCoreApplication::processEvents();
        bool shown = false;
        for (auto* l : screen.panel()->findChildren<QLabel*>())
            shown =
                shown || ((QString(l->text()).remove('\n') == c.error || l->toolTip() == c.error) &&
                          l->isVisibleTo(screen.panel()));
        EXPECT_TRUE(shown) << c.error.toStdString();
        EXPECT_EQ(shownAt(), before) << c.error.toStdString();
    }
    screen.dispose();
}

// A flood of devices: the first 64 get entries, the rest one line; another report of a listed
// device changes its entry in place instead of building the list again.
TEST(ConnectionScreenView, AFloodIsListedUpToTheCapWithEntriesUpdatedInPlace) {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ctx;
    ConnectionScreen screen(ctx.context);
    screen.resize(1280, 800);
    screen.show();
    clock.advance(ConnectionScreenState::discoveryDelayMs);
    ASSERT_EQ(services.browser.listeners.size(), 1u);
    const auto& found = services.browser.listeners[0].found;
    auto entries = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return screen.panel()->findChildren<DeviceEntry*>();
    };
    found({"Vesk Scope 0", "a.local", {"10.0.0.1"}, 80});
    const auto first = entries();
    ASSERT_EQ(first.size(), 1);
    found({"Vesk Scope renamed", "a.local", {"10.0.0.1"}, 80});
    found({"Vesk Scope 1", "b.local", {"10.0.0.2"}, 80});
    const auto second = entries();
    ASSERT_EQ(second.size(), 2);
    EXPECT_TRUE(second.contains(first[0]));
    EXPECT_EQ(first[0]->device().instanceName, "Vesk Scope renamed");

    for (int i = 2; i < 70; ++i)
        found({QString("Vesk Scope %1").arg(i), "c.local", {QString("10.0.1.%1").arg(i)}, 80});
    EXPECT_EQ(entries().size(), ConnectionScreenState::maxListedDevices);
    bool counted = false;
    for (auto* l : screen.panel()->findChildren<QLabel*>())
        counted = counted || (l->text() == "and 6 more" && l->isVisibleTo(screen.panel()));
    EXPECT_TRUE(counted);
    screen.dispose();
}

// What a name holds cannot make it read as another device: control and bidirectional formatting
// characters are not shown, and the address is shown whole however long the host name is.
TEST(ConnectionScreenView, AnEntryShowsItsNameNeutralisedAndItsWholeAddress) {
    const QString longHost = QString(200, 'h') + ".local";
    DeviceEntry entry(
        {QString::fromUtf8("Vesk \u202Egnp.1A2B3C4D\u202C\n"), longHost, {"10.0.0.1"}, 80}, false);
    EXPECT_EQ(entry.shownName(), "Vesk gnp.1A2B3C4D");
    EXPECT_EQ(entry.accessibleName(), "Vesk gnp.1A2B3C4D");
    EXPECT_EQ(entry.accessibleDescription(), longHost + " (10.0.0.1)");

    // Two entries that differ only in their address look different where the address is drawn.
    auto drawn = [&](const QString& address) {
        DeviceEntry other({"Vesk Scope", longHost, {address}, 80}, false);
        other.resize(420, DeviceEntry::entryHeight);
        QImage image(other.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        other.render(&image);
        return image.copy(0, 34, other.width(), 18);
    };
    EXPECT_NE(drawn("10.0.0.1"), drawn("10.0.0.9"));
}

TEST(WifiSetupDialogView, SizesToTheViewShown) {
    test::FakePresenter presenter;
    WifiSetupDialog dialog("127.0.0.1:9", presenter); // nothing listens there
    dialog.show();
    ASSERT_TRUE(test::spinUntil(
        [&] { return dialog.state().view() == WifiSetupDialogState::View::error; }));
    dialog.state().loadMockCase(1);
    const int setupHeight = dialog.height();
    dialog.state().loadMockCase(2);
    EXPECT_LT(dialog.height(), setupHeight);
    EXPECT_EQ(dialog.width(), WifiSetupDialog::panelWidth);
    const auto buttons = dialog.findChildren<QPushButton*>();
    EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](QPushButton* b) {
        return b->isVisibleTo(b->window()) && b->text() == "Forget Wi-Fi && Reset";
    }));
}

} // namespace
} // namespace vesk
