// The program used from the keyboard alone: the focus ring, Enter on a focused button, the Tab
// order of the oscilloscope screen and the piano's keys.

#include "common/ui/accessibility.h"
#include "common/ui/keyboard.h"
#include "common/ui/round_button.h"
#include "connection/connection_screen_state.h"
#include "connection/ui/connection_screen.h"
#include "device/simulated_device.h"
#include "multimeter/ui/multimeter_screen.h"
#include "piano/ui/piano_screen.h"
#include "root/screen_stack.h"
#include "root/velk_scope_app.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scope_screen.h"

#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// Finds the ring by its object name anywhere below the window, and returns null if there is none.
// Callers look it up again each time instead of keeping the pointer.
QWidget* ringOf(const QWidget& window) {
    return window.findChild<QWidget*>(QStringLiteral("focusRing"));
}

TEST(KeyboardUse, TheRingFollowsTheKeyboardFocusAndEnterPressesTheFocusedButton) {
    keyboard::install();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit();
    auto* push = new QPushButton(QStringLiteral("Connect"));
    auto* round = new RoundButton();
    round->setAccessibleName(QStringLiteral("Run / stop"));
    for (QWidget* w :
         {static_cast<QWidget*>(field), static_cast<QWidget*>(push), static_cast<QWidget*>(round)})
        column->addWidget(w);
    // The window binds Enter to an action of its own, as the connection screen does.
    int windowEnter = 0;
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), &window);
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(enter, &QShortcut::activated, [&] { ++windowEnter; });
    int pushes = 0, rounds = 0;
    QObject::connect(push, &QPushButton::clicked, [&] { ++pushes; });
    QObject::connect(round, &QAbstractButton::clicked, [&] { ++rounds; });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(windowEnter, 1) << "Enter in a field keeps the window's meaning";

    const struct {
        QWidget* focused;
        Qt::Key key;
        int* presses;
    } cases[] = {{push, Qt::Key_Return, &pushes},
                 {round, Qt::Key_Enter, &rounds},
                 {round, Qt::Key_Space, &rounds}};
    for (const auto& c : cases) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() != c.focused)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), c.focused);
        QWidget* ring = ringOf(window);
        ASSERT_NE(ring, nullptr);
        EXPECT_TRUE(ring->isVisible());
        EXPECT_TRUE(ring->geometry().contains(c.focused->geometry()));
        const int before = *c.presses;
        QTest::keyClick(c.focused, c.key);
        EXPECT_EQ(*c.presses, before + 1) << QKeySequence(c.key).toString().toStdString();
        field->setFocus(Qt::OtherFocusReason);
    }
    EXPECT_EQ(windowEnter, 1) << "Enter on a focused button presses only the button";

    // A click gives the focus without the ring, and so does the focus moving on from a clicked
    // button that hides (as the control bar's buttons do when the bar folds); a key brings the
    // ring back.
    QTest::mouseClick(push, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), push);
    EXPECT_FALSE(ringOf(window)->isVisible());
    push->hide();
    ASSERT_EQ(QApplication::focusWidget(), round);
    EXPECT_FALSE(ringOf(window)->isVisible());
    QTest::keyClick(round, Qt::Key_Shift);
    EXPECT_TRUE(ringOf(window)->isVisible());
    EXPECT_TRUE(ringOf(window)->geometry().contains(round->geometry()));
}

TEST(KeyboardUse, TabWalksTheControlBarInItsOrder) {
    test::ManualScheduler clock;
    test::FakeServices services;
    VelkScopeApp root;
    root.resize(1280, 800);
    root.show();
    QApplication::setActiveWindow(&root);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    auto* home = qobject_cast<ConnectionScreen*>(root.screens().top());
    ASSERT_NE(home, nullptr);
    home->state().enterDemoMode();
    clock.advance(100);
    auto* scope = qobject_cast<ScopeScreen*>(root.screens().top());
    ASSERT_NE(scope, nullptr);
    // The new screen starts on its first control; Tab goes on from there.
    const auto focused = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName()
                                           : QString();
    };
    QStringList reached{focused()};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &root,
                        Qt::Key_Tab);
        reached << focused();
    }
    EXPECT_EQ(reached, QStringList({"Show or hide buttons", "Trigger source", "Trigger edge",
                                    "Trigger gesture mode"}));
}

// Space is run / stop's key on the oscilloscope screen, but on a button the ring shows (on the
// control bar, in the multimeter's panel) it presses that button; after a click, with no ring to
// show a button, it is run / stop each time.
TEST(KeyboardUse, SpacePressesTheFocusedButtonAndIsRunStopAfterAClick) {
    test::ManualScheduler clock;
    test::FakeServices services;
    VelkScopeApp root;
    root.resize(1280, 800);
    root.show();
    QApplication::setActiveWindow(&root);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    auto* home = qobject_cast<ConnectionScreen*>(root.screens().top());
    ASSERT_NE(home, nullptr);
    home->state().enterDemoMode();
    clock.advance(100);
    auto* scope = qobject_cast<ScopeScreen*>(root.screens().top());
    ASSERT_NE(scope, nullptr);
    const auto focusedName = [] {
        QWidget* focus = keyboard::focusedControl();
        return focus ? focus->accessibleName() : QString();
    };
    const auto tabTo = [&](const QString& name) {
        for (int i = 0; i < 30 && focusedName() != name; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
        }
        return focusedName();
    };
    const auto runState = [&] { return scope->state().state().fetchMode; };

    ASSERT_EQ(tabTo(QStringLiteral("Trigger edge")), "Trigger edge");
    const FetchMode running = runState();
    const bool rising = scope->state().state().isRisingEdge;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_NE(scope->state().state().isRisingEdge, rising) << "the focused button was pressed";
    EXPECT_EQ(runState(), running) << "run / stop stayed as it was";
    EXPECT_EQ(a11y::lastNotified(&root), "Trigger edge: falling") << "and its new state is heard";

    scope->state().onMultimeterPressed();
    clock.advance(100);
    QCoreApplication::processEvents();
    auto* readings = scope->findChild<MultimeterScreen*>();
    ASSERT_NE(readings, nullptr);
    QSignalSpy larger(readings, &MultimeterScreen::rangeUp);
    ASSERT_EQ(tabTo(QStringLiteral("CH1 larger range")), "CH1 larger range");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(larger.count(), 1) << "the panel's focused button was pressed";
    EXPECT_EQ(runState(), running) << "run / stop stayed as it was";

    QTest::mouseClick(readings, Qt::LeftButton, {}, QPoint(2, 2));
    for (int press = 0; press < 2; ++press) {
        const FetchMode before = runState();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_NE(runState(), before) << press;
        EXPECT_EQ(larger.count(), 1) << press;
    }
}

// After a click, another of the screen's keys (M for the cursors) shows the ring where the focus
// happens to be, on a button the keyboard never went to: Space stays run / stop, and presses a
// button again once Tab has moved the focus to one.
TEST(KeyboardUse, AfterAClickAScreenKeyLeavesSpaceRunStop) {
    test::ManualScheduler clock;
    test::FakeServices services;
    VelkScopeApp root;
    root.resize(1280, 800);
    root.show();
    QApplication::setActiveWindow(&root);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    auto* home = qobject_cast<ConnectionScreen*>(root.screens().top());
    ASSERT_NE(home, nullptr);
    home->state().enterDemoMode();
    clock.advance(100);
    auto* scope = qobject_cast<ScopeScreen*>(root.screens().top());
    ASSERT_NE(scope, nullptr);
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr) << "the screen opens with the focus on a button";
    QSignalSpy pressed(focused, &QAbstractButton::clicked);
    const auto runState = [&] { return scope->state().state().fetchMode; };

    QTest::mouseClick(scope, Qt::LeftButton, {}, QPoint(640, 500));
    const MeasureMode cursors = scope->state().state().measureMode;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M);
    ASSERT_NE(scope->state().state().measureMode, cursors) << "M is the screen's key";
    for (int press = 0; press < 2; ++press) {
        const FetchMode before = runState();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_NE(runState(), before) << press;
    }
    EXPECT_EQ(pressed.count(), 0) << "the button under the ring was never chosen";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* chosen = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    ASSERT_NE(chosen, nullptr);
    QSignalSpy chosenPressed(chosen, &QAbstractButton::clicked);
    const FetchMode before = runState();
    QTest::keyClick(chosen, Qt::Key_Space);
    EXPECT_EQ(chosenPressed.count(), 1) << chosen->accessibleName().toStdString();
    EXPECT_EQ(runState(), before);
}

TEST(KeyboardUse, ThePianoPlaysTheChosenKeyWhileSpaceIsHeld) {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ui;
    // The clock and services are set up before the screen is built. The route shares ownership of
    // the simulated device, so no real one is needed.
    PianoScreen screen(ui.context, PianoRoute{.device = std::make_shared<SimulatedDevice>()});
    screen.resize(1280, 800);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    // Tab reaches the keys (the screen itself is no stop of its own).
    QStringList reached;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &screen,
                        Qt::Key_Tab);
        reached << QApplication::focusWidget()->accessibleName();
    }
    // Only the presence of the keys among the five stops is required, not their position. The next
    // check demands that every stop reached has an accessible name.
    EXPECT_TRUE(reached.contains(QStringLiteral("Piano keys"))) << reached.join(", ").toStdString();
    EXPECT_FALSE(reached.contains(QString()));
    PianoKeyboard& keys = *screen.keyboard();
    // The five Tabs may have gone past the keys, so the focus is put on them directly.
    keys.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&keys, Qt::Key_Right); // from C4
    // A press without its release keeps Space down, and the note must be held for that long. Right
    // moved the choice one semitone up, from C4 to C#4.
    QTest::keyPress(&keys, Qt::Key_Space);
    // An ASSERT, because the next line indexes the first note and must not run on an empty list.
    ASSERT_EQ(screen.state().heldNotes().size(), 1u);
    EXPECT_EQ(screen.state().heldNotes()[0].name, "C#4");
    QTest::keyRelease(&keys, Qt::Key_Space);
    EXPECT_TRUE(screen.state().heldNotes().empty());
}

} // namespace
} // namespace vesk
