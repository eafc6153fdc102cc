// The held frame's saves as a sigrok session and as WAV on the real oscilloscope screen, as the
// root assembles it: offered beside the CSV in the chart's menu and under their keys while a frame
// is held, written through the save dialog, and a failed write told.

#include "common/ui/keyboard.h"
#include "device/simulated_device.h"
#include "root/scope_assembly.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/gesture_area.h"
#include "scope/ui/scope_screen.h"
#include "session/export_frame.h"
#include "session/float_wav.h"
#include "settings/settings_routes.h"

#include "await.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vesk {
namespace {

const QString csvText = "Save the held trace as CSV";
const QString sigrokText = "Save the held trace as a sigrok session";
const QString wavText = "Save the held trace as WAV";

class HeldFrameExports : public ::testing::Test {
protected:
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ctx;
    std::unique_ptr<ScopeScreen> screen;

    void SetUp() override {
        keyboard::install(); // as the program does
        screen.reset(static_cast<ScopeScreen*>(
            buildScopeScreen(ctx.context, std::make_shared<SimulatedDevice>())));
        screen->resize(1280, 800);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        clock.advance(ScopeScreenState::pollIntervalMs); // a frame of the demo
        ASSERT_TRUE(scope().state().hasFrame());
        screen->setFocus(Qt::OtherFocusReason);
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        scope().close();
    }
    ScopeScreenState& scope() { return screen->state(); }
    void hold() {
        scope().toggleFetching(); // single
        scope().toggleFetching(); // pause: the last frame is held
        ASSERT_EQ(scope().state().fetchMode, FetchMode::pause);
    }
    void press(Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier | Qt::AltModifier);
    }
    // The saves of the chart's right-click menu, with whether each can be chosen.
    std::vector<std::pair<QString, bool>> savesInMenu() {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        auto* area = screen->findChild<GestureArea*>();
        const QPoint at(area->width() / 2, area->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, area->mapToGlobal(at));
        QApplication::sendEvent(area, &event);
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        std::vector<std::pair<QString, bool>> saves;
        if (!menu)
            return saves;
        for (QAction* action : menu->actions())
            if (action->text().startsWith("Save "))
                saves.emplace_back(action->text(), action->isEnabled());
        return saves;
    }
    QAction* inMenu(const QString& text) const {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // The notice that the action leads to.
    QString noticeAfter(const std::function<void()>& action) {
        const qsizetype before = ctx.presenter.notices.size();
        action();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ctx.presenter.notices.size() > before; }));
        return ctx.presenter.notices.isEmpty() ? QString() : ctx.presenter.notices.back();
    }
    QMenu* menu = nullptr;
};

TEST_F(HeldFrameExports, OfferedBesideTheCsvOnlyWhileAFrameIsHeld) {
    using Saves = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(savesInMenu(), (Saves{{csvText, false}, {sigrokText, false}, {wavText, false}}))
        << "nothing held while acquisition runs";
    press(Qt::Key_W);
    press(Qt::Key_R);
    EXPECT_TRUE(services.fileDialogs.saveTitles.isEmpty());

    hold();
    EXPECT_EQ(savesInMenu(), (Saves{{csvText, true}, {sigrokText, true}, {wavText, true}}));
    ASSERT_NE(inMenu(csvText), nullptr);
    inMenu(csvText)->trigger(); // the CSV as the run button saves it
    ASSERT_EQ(services.fileDialogs.saveTitles, QStringList{"Save trace as CSV"});

    // The help's key table has them after the chart's picture.
    test::await(scope().showDeviceInfoDialog());
    ASSERT_FALSE(ctx.navigator.moves.empty());
    const auto keys = ctx.navigator.moves.back().route.get<DeviceInfoRoute>().shortcuts;
    auto png = std::find_if(keys.begin(), keys.end(),
                            [](const ShortcutRow& row) { return row.keys == "Ctrl+Shift+S"; });
    ASSERT_GE(std::distance(png, keys.end()), 3);
    EXPECT_EQ(*(png + 1), (ShortcutRow{"Ctrl+Alt+R", sigrokText}));
    EXPECT_EQ(*(png + 2), (ShortcutRow{"Ctrl+Alt+W", wavText}));

    // Running again, they are withdrawn.
    scope().toggleFetching();
    EXPECT_EQ(savesInMenu(), (Saves{{csvText, false}, {sigrokText, false}, {wavText, false}}));
}

TEST_F(HeldFrameExports, SavedThroughTheDialogAndAFailedWriteTold) {
    hold();
    const QString wavPath = services.directories.documentsDir() + "/held.wav";
    services.fileDialogs.saveAnswers.push_back(wavPath);
    EXPECT_EQ(noticeAfter([&] { press(Qt::Key_W); }), "Saved to " + wavPath);
    EXPECT_EQ(services.fileDialogs.saveTitles.back(), "Save trace as WAV");
    EXPECT_TRUE(services.fileDialogs.suggestedNames.back().startsWith("scope_trace_"));
    EXPECT_TRUE(services.fileDialogs.suggestedNames.back().endsWith(".wav"));
    QFile wav(wavPath);
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    EXPECT_EQ(wav.readAll(), floatWav(exportFrameOf(scope().state())));

    const QString srPath = services.directories.documentsDir() + "/held.sr";
    services.fileDialogs.saveAnswers.push_back(srPath);
    savesInMenu();
    EXPECT_EQ(noticeAfter([&] { inMenu(sigrokText)->trigger(); }), "Saved to " + srPath);
    EXPECT_EQ(services.fileDialogs.saveTitles.back(), "Save trace as sigrok session");
    EXPECT_TRUE(services.fileDialogs.suggestedNames.back().endsWith(".sr"));
    QFile sr(srPath);
    ASSERT_TRUE(sr.open(QIODevice::ReadOnly));
    const QByteArray archive = sr.readAll();
    EXPECT_TRUE(archive.startsWith("PK\x03\x04"));
    EXPECT_TRUE(archive.contains("analog-1-2-1"));

    // A place that cannot be written: the user is told why, as for the CSV.
    services.fileDialogs.saveAnswers.push_back("/nonexistent-dir/held.wav");
    EXPECT_TRUE(noticeAfter([&] { press(Qt::Key_W); }).startsWith("Error saving WAV: "));
    services.fileDialogs.saveAnswers.push_back("/nonexistent-dir/held.sr");
    EXPECT_TRUE(noticeAfter([&] { press(Qt::Key_R); }).startsWith("Error saving sigrok session: "));
}

} // namespace
} // namespace vesk
