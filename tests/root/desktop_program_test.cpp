#include "connection/connection_screen_state.h"
#include "connection/ui/connection_screen.h"
#include "device/endpoints.h"
#include "generator/ui/signal_generator_panel.h"
#include "main_window.h"
#include "root/app_entry.h"
#include "root/screen_stack.h"
#include "root/velk_scope_app.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scope_screen.h"
#include "settings/theme_manager.h"

#include "await.h"
#include "fake_device.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// The command line's two starts: the demo device at once, or an address through the same
// connection test as a typed one.
TEST(DesktopProgram, CommandLineStartsTheDemoOrConnectsToAnAddress) {
    test::ManualScheduler clock;
    test::FakeServices services;
    {
        host::MainWindow window;
        VelkScopeApp* root = runApp(window, StartOptions{.demo = true});
        auto* scope = qobject_cast<ScopeScreen*>(root->screens().top());
        ASSERT_NE(scope, nullptr);
        EXPECT_EQ(scope->state().device()->address(), "demo");
        // The demo opens on the oscilloscope without first building the device list it would
        // leave at once (a replaced screen waits for its deferred deletion, so it would be here).
        EXPECT_TRUE(root->findChildren<ConnectionScreen*>().isEmpty());
    }
    // A device on the network: the connection test's answer decides whether the scope opens.
    test::FakeHttpServer device;
    {
        device.setRoute(endpoints::status, {.status = 500});
        test::ReplyCounter replies(device);
        host::MainWindow window;
        VelkScopeApp* root = runApp(window, StartOptions{.device = device.address()});
        ASSERT_TRUE(replies.waitFor(1));
        auto* home = qobject_cast<ConnectionScreen*>(root->screens().top());
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->state().errorMessage(),
                  "Device found at " + device.address() + " but returned status 500");
    }
    device.setRoute(endpoints::status, {.body = "{}"});
    test::ReplyCounter replies(device);
    host::MainWindow window;
    VelkScopeApp* root = runApp(window, StartOptions{.device = device.address()});
    ASSERT_TRUE(replies.waitFor(1));
    auto* scope = qobject_cast<ScopeScreen*>(root->screens().top());
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->state().device()->address(), device.address());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ScopeKeysTest : public ::testing::Test {
protected:
    test::ManualScheduler clock;
    test::FakeServices services;
    VelkScopeApp root;
    ScopeScreen* scope = nullptr;

    void SetUp() override {
        root.resize(1000, 700);
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
        qobject_cast<ConnectionScreen*>(root.screens().top())->state().enterDemoMode();
        scope = qobject_cast<ScopeScreen*>(root.screens().top());
        ASSERT_NE(scope, nullptr);
        scope->setFocus();
        clock.advance(100); // a demo frame
    }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(k), modifiers);
    }
};

TEST_F(ScopeKeysTest, KeysDriveTheScopeButNotWhileATextFieldHasThem) {
    const ScopeState& s = scope->state().state();
    key(Qt::Key_Space);
    EXPECT_EQ(s.fetchMode, FetchMode::single);
    key(Qt::Key_S);
    EXPECT_EQ(s.fetchMode, FetchMode::single);
    key(Qt::Key_Z);
    EXPECT_EQ(s.uiMode, UIMode::scale);
    key(Qt::Key_1);
    EXPECT_EQ(s.channelSelection, ChannelSelection::ch1);
    key(Qt::Key_1);
    EXPECT_EQ(s.channelSelection, ChannelSelection::both);
    key(Qt::Key_F);
    EXPECT_EQ(s.advancedMode, AdvancedMode::fft);
    key(Qt::Key_F);
    EXPECT_EQ(s.advancedMode, AdvancedMode::off);
    key(Qt::Key_G);
    ASSERT_TRUE(s.isGeneratorVisible);

    // Typing into the generator's frequency field types; it does not switch channels.
    auto* field = scope->findChild<SignalGeneratorPanel*>()->frequencyField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "12");
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(s.channelSelection, ChannelSelection::both);
}

// The DC views show only expand, run, V, GEN and information: the keys of the other buttons do
// nothing there (no channel command while the multimeter is shown), the shown ones still act.
TEST_F(ScopeKeysTest, InTheDcViewsOnlyTheShownButtonsKeysAct) {
    const ScopeState& s = scope->state().state();
    key(Qt::Key_V);
    ASSERT_EQ(s.multimeterMode, MainView::multimeter);
    const ScopeState before = s;
    for (int k :
         {Qt::Key_1, Qt::Key_2, Qt::Key_T, Qt::Key_O, Qt::Key_Z, Qt::Key_M, Qt::Key_F, Qt::Key_X})
        key(k);
    EXPECT_EQ(s.channelSelection, before.channelSelection);
    EXPECT_EQ(s.uiMode, before.uiMode);
    EXPECT_EQ(s.measureMode, before.measureMode);
    EXPECT_EQ(s.advancedMode, before.advancedMode);
    key(Qt::Key_Space);
    EXPECT_EQ(s.fetchMode, FetchMode::single);
    // The generator opens with the focus on its first waveform, which Space would then press.
    key(Qt::Key_G);
    EXPECT_TRUE(s.isGeneratorVisible);
    key(Qt::Key_V);
    EXPECT_EQ(s.multimeterMode, MainView::trend);
}

// Ctrl+Shift+S saves what the chart shows, at the window's pixel size, through the save dialog.
TEST_F(ScopeKeysTest, ThePictureOfTheChartIsSavedAsPng) {
    const QString path = services.directories.documentsDir() + "/chart.png";
    services.fileDialogs.saveAnswers.push_back(path);
    key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(test::spinUntil([&] { return QFile::exists(path); }));
    QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(1000, 700) * scope->devicePixelRatioF());
    EXPECT_EQ(services.fileDialogs.suggestedNames.value(0).left(12), "scope_chart_");
    // The background in a corner, the CH1 colour somewhere on its trace, the read-out's box.
    const auto& theme = ThemeManager::instance();
    EXPECT_EQ(QColor(saved.pixel(3, 690)).rgb(), theme.backgroundColor().rgb());
    bool ch1 = false;
    for (int x = 0; x < saved.width() && !ch1; x += 2)
        for (int y = 0; y < saved.height() && !ch1; ++y)
            ch1 = QColor(saved.pixel(x, y)).rgb() == theme.ch1Color().rgb();
    EXPECT_TRUE(ch1);
    EXPECT_NE(QColor(saved.pixel(saved.width() - 20, 20)).rgb(), theme.backgroundColor().rgb());
}

TEST(ConnectionKeys, CtrlDOpensTheDemo) {
    test::ManualScheduler clock;
    test::FakeServices services;
    VelkScopeApp root;
    root.resize(1000, 700);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    root.screens().top()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
    auto* scope = qobject_cast<ScopeScreen*>(root.screens().top());
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->state().device()->address(), "demo");
}

} // namespace
} // namespace vesk
