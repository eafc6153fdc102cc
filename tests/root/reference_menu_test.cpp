#include "common/ui/round_button.h"
#include "device/simulated_device.h"
#include "root/scope_assembly.h"
#include "scope/reference_traces.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/gesture_area.h"
#include "scope/ui/measurement_overlay.h"
#include "scope/ui/scope_control_bar.h"
#include "scope/ui/scope_screen.h"

#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk {
namespace {

class ReferenceMenuTest : public ::testing::Test {
protected:
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ctx;
    std::unique_ptr<ScopeScreen> screen;

    void SetUp() override {
        screen.reset(static_cast<ScopeScreen*>(
            buildScopeScreen(ctx.context, std::make_shared<SimulatedDevice>())));
        screen->resize(1000, 700);
        screen->show();
        clock.advance(ScopeScreenState::pollIntervalMs); // a frame of the demo
        ASSERT_TRUE(screen->state().state().hasFrame());
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        screen->state().close();
    }
    ScopeScreenState& scope() { return screen->state(); }

    // A right-click as the window system reports it; the menu it opened, if any.
    QMenu* rightClick(QWidget* widget) {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        const QPoint at(widget->width() / 2, widget->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // Each entry as "text" or "submenu > text", with whether it can be chosen.
    static std::vector<std::pair<QString, bool>> entries(QMenu* menu) {
        std::vector<std::pair<QString, bool>> out;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            if (QMenu* sub = action->menu()) {
                for (const auto& [text, enabled] : entries(sub))
                    out.emplace_back(sub->title() + " > " + text, enabled);
                continue;
            }
            out.emplace_back(action->text(), action->isEnabled());
        }
        return out;
    }
    static QAction* actionNamed(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

TEST_F(ReferenceMenuTest, ARightClickOnTheTimeDisplayOffersTheSlots) {
    auto* area = screen->findChild<GestureArea*>();
    ASSERT_NE(area, nullptr);
    QMenu* menu = rightClick(area);
    ASSERT_NE(menu, nullptr);
    const std::vector<std::pair<QString, bool>> running{
        {"Autoset: time base, scales and trigger", true},
        {"Frequency response (Bode plot)", true},
        {"Keep as reference R1", false},
        {"Keep as reference R2", false},
        {"Load reference from file\u2026 > R1", true},
        {"Load reference from file\u2026 > R2", true},
        {"Save the held trace as CSV", false},
        {"Save the held trace as a sigrok session", false},
        {"Save the held trace as WAV", false},
        {"Save session\u2026", true},
        {"Open session\u2026", true},
        {"Keep the held trace in the session", false},
        {"Earlier kept trace", true},
        {"Later kept trace", true},
        {"Remove the trace shown from the session", true},
        {"Session note\u2026", true}};
    EXPECT_EQ(entries(menu), running) << "nothing held while acquisition runs";
    QSignalSpy bode(&scope(), &ScopeScreenState::frequencyResponseRequested);
    actionNamed(menu, "Frequency response (Bode plot)")->trigger();
    EXPECT_EQ(bode.count(), 1) << "the scope asks for it; the root opens it";
    const double level = scope().state().triggerLevel;

    scope().toggleFetching(); // single
    scope().toggleFetching(); // pause: the last frame is held
    menu = rightClick(area);
    ASSERT_NE(menu, nullptr);
    QAction* keep = actionNamed(menu, "Keep as reference R1");
    ASSERT_TRUE(keep && keep->isEnabled());
    keep->trigger();
    auto* references = screen->state().findChild<ReferenceTraces*>();
    ASSERT_NE(references, nullptr);
    ASSERT_TRUE(references->slot(0).trace);
    EXPECT_EQ(ctx.presenter.notices.back(), "Kept as reference R1");
    EXPECT_EQ(scope().state().triggerLevel, level) << "the right button is no gesture";

    // Over the cursors' overlay too, now with the kept slot's entries.
    scope().onMeasureModePressed();
    auto* overlay = screen->findChild<MeasurementOverlay*>();
    ASSERT_TRUE(overlay && overlay->isVisible());
    menu = rightClick(overlay);
    ASSERT_NE(menu, nullptr);
    const auto withR1 = entries(menu);
    // Autoset and the frequency response first, the three saves, the sessions and the session's
    // kept traces and note after them.
    ASSERT_EQ(withR1.size(), 18u);
    EXPECT_EQ(withR1[6].first, "Hide R1");
    EXPECT_EQ(withR1[7].first, "Clear R1");
    actionNamed(menu, "Hide R1")->trigger();
    EXPECT_FALSE(references->slot(0).shown);
}

// XY, the spectrum and the DC views have no reference menu; the run button's right-click still
// saves the held trace as CSV and opens no menu.
TEST_F(ReferenceMenuTest, NoMenuOutsideTheTimeDisplay) {
    auto* area = screen->findChild<GestureArea*>();
    scope().showAdvancedMode(AdvancedMode::xy);
    EXPECT_EQ(rightClick(area), nullptr);
    scope().showAdvancedMode(AdvancedMode::fft);
    EXPECT_EQ(rightClick(area), nullptr);
    scope().showAdvancedMode(AdvancedMode::fft); // back to the time display
    EXPECT_NE(rightClick(area), nullptr);
    scope().onMultimeterPressed();
    EXPECT_EQ(rightClick(area), nullptr);
    scope().onMultimeterPressed();
    scope().onMultimeterPressed(); // back to the chart

    scope().toggleFetching();
    scope().toggleFetching(); // paused
    auto* bar = screen->findChild<ScopeControlBar*>();
    QWidget* run = bar->button(ControlButton::run);
    EXPECT_EQ(rightClick(run), nullptr);
    QTest::mouseClick(run, Qt::RightButton, {}, run->rect().center());
    ASSERT_EQ(services.fileDialogs.suggestedNames.size(), 1);
    EXPECT_TRUE(services.fileDialogs.suggestedNames.front().startsWith("scope_trace_"));
}

// The keyboard opens the same menu: the Menu key and Shift+F10, wherever the focus is on the
// screen but on a button whose long press those keys are.
TEST_F(ReferenceMenuTest, TheMenuKeyAndShiftF10OpenIt) {
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_F10, Qt::KeyboardModifiers{Qt::ShiftModifier}},
          std::pair{Qt::Key_Menu, Qt::KeyboardModifiers{}}}) {
        QApplication::setActiveWindow(screen.get());
        screen->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(screen.get(), key, modifiers);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << QTest::toString(key);
        EXPECT_FALSE(entries(menu).empty());
        menu->close();
        QApplication::processEvents();
    }
}

} // namespace
} // namespace vesk
