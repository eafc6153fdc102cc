// What a long press does, reached from the keyboard and by a screen reader, and keys held down that
// act once.

#include "common/ui/round_button.h"
#include "connection/connection_screen_state.h"
#include "connection/ui/connection_screen.h"
#include "root/screen_stack.h"
#include "root/velk_scope_app.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scope_control_bar.h"
#include "scope/ui/scope_screen.h"

#include "fake_services.h"
#include "manual_clock.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace vesk {
namespace {

class PressAndHoldKeys : public ::testing::Test {
protected:
    test::ManualScheduler clock;
    test::FakeServices services;
    VelkScopeApp root;
    ScopeScreen* scope = nullptr;

    void SetUp() override {
        root.resize(1280, 800);
        root.show();
        QApplication::setActiveWindow(&root);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
        auto* home = qobject_cast<ConnectionScreen*>(root.screens().top());
        ASSERT_NE(home, nullptr);
        home->state().enterDemoMode();
        clock.advance(100);
        scope = qobject_cast<ScopeScreen*>(root.screens().top());
        ASSERT_NE(scope, nullptr);
    }
    QAbstractButton* button(ControlButton which) const {
        return scope->findChild<ScopeControlBar*>()->button(which);
    }
    // A key held down: its press, two of the repeats the keyboard sends, and its release.
    static void hold(QWidget* on, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyPress(on, key, modifiers);
        for (int i = 0; i < 2; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, key, modifiers, QString(), true);
            QApplication::sendEvent(on, &repeat);
        }
        QTest::keyRelease(on, key, modifiers);
    }
};

TEST_F(PressAndHoldKeys, HeldKeysActOnceButSteps) {
    const FetchMode before = scope->state().state().fetchMode;
    scope->setFocus(Qt::OtherFocusReason); // no button has it: Space is run / stop
    hold(scope, Qt::Key_Space);
    EXPECT_NE(scope->state().state().fetchMode, before)
        << "run / stop toggled once, not three times";

    QAbstractButton* expand = button(ControlButton::expand);
    expand->setFocus(Qt::TabFocusReason);
    const bool expanded = scope->state().state().controlsExpanded;
    hold(expand, Qt::Key_Return);
    EXPECT_NE(scope->state().state().controlsExpanded, expanded) << "Enter held presses once";

    const int timebase = scope->state().state().timebaseIndex;
    scope->setFocus(Qt::OtherFocusReason);
    hold(scope, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(std::abs(scope->state().state().timebaseIndex - timebase), 3)
        << "a step goes on while its key is held";
}

// The user manual (a long press on Information) and the piano (a long press on XY and spectrum)
// open from the focused button's keys and from its second accessible action.
TEST_F(PressAndHoldKeys, TheControlBarsLongPressesHaveKeysAndActions) {
    QAbstractButton* info = button(ControlButton::info);
    info->setFocus(Qt::TabFocusReason);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_F10}) {
        const auto before = services.urls.opened.size();
        hold(info, key, Qt::ShiftModifier);
        EXPECT_EQ(services.urls.opened.size(), before + 1) << QTest::toString(key);
    }
    hold(info, Qt::Key_Menu);
    EXPECT_EQ(services.urls.opened.size(), 3u);
    EXPECT_FALSE(root.findChild<QDialog*>() && root.findChild<QDialog*>()->isVisible())
        << "no click went with the long press";

    QAccessibleActionInterface* actions =
        QAccessible::queryAccessibleInterface(info)->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames().mid(0, 2),
              QStringList({QAccessibleActionInterface::pressAction(), "User manual"}));
    actions->doAction(QStringLiteral("User manual"));
    EXPECT_EQ(services.urls.opened.size(), 4u);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(button(ControlButton::advanced))
                    ->actionInterface()
                    ->actionNames()
                    .contains(QStringLiteral("Piano")));
}

} // namespace
} // namespace vesk
