// What a screen reader speaks, checked on what it is given: Orca reads a label by its name, drops
// a label's name changes but speaks a value change of the focused object, and of what appears
// speaks a notification only. The offscreen platform has no bridge for the events themselves:
// tests/e2e/orca_e2e.py hears them through Orca.

#include "common/ui/accessibility.h"
#include "connection/connection_screen_state.h"
#include "connection/ui/connection_screen.h"
#include "device/simulated_device.h"
#include "generator/arbitrary_editor_route.h"
#include "multimeter/ui/multimeter_screen.h"
#include "piano/piano_route.h"
#include "response/response_screen_state.h"
#include "response/ui/response_screen.h"
#include "root/screen_stack.h"
#include "root/velk_scope_app.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scope_screen.h"
#include "shell/navigator.h"

#include "fake_services.h"
#include "manual_clock.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vesk {
namespace {

class ScreenReader : public ::testing::Test {
protected:
    test::ManualScheduler clock;
    test::FakeServices services;
    VelkScopeApp root;

    void SetUp() override {
        root.resize(1280, 800);
        root.show();
        QApplication::setActiveWindow(&root);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
        settle();
    }
    void settle(int ms = 0) {
        clock.advance(ms);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ScopeScreen* openDemo() {
        auto* home = qobject_cast<ConnectionScreen*>(root.screens().top());
        if (!home)
            return nullptr;
        home->state().enterDemoMode();
        settle(200);
        return qobject_cast<ScopeScreen*>(root.screens().top());
    }
    QString focusName() const {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return QStringLiteral("(no focus)");
        // A panel shown through a view holds its own focus.
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(focus);
        for (int i = 0; node && node->focusChild() && i < 4; ++i)
            node = node->focusChild();
        return node ? node->text(QAccessible::Name) : QString();
    }
    QString notified() const { return a11y::lastNotified(&root); }
};

QWidget* readingNamed(QWidget* under, const QString& caption) {
    for (QWidget* w : under->findChildren<QWidget*>())
        if (auto* node = QAccessible::queryAccessibleInterface(w);
            node && node->text(QAccessible::Name).startsWith(caption + QLatin1Char(' ')) &&
            !node->text(QAccessible::Value).isEmpty())
            return w;
    return nullptr;
}

TEST_F(ScreenReader, AReadingIsNamedWithItsValueAndChangesAtAPaceOneCanFollow) {
    ScopeScreen* scope = openDemo();
    ASSERT_NE(scope, nullptr);
    scope->state().onMultimeterPressed();
    settle(200);
    auto* readings = scope->findChild<MultimeterScreen*>();
    ASSERT_NE(readings, nullptr);
    QWidget* ch1 = readingNamed(readings->panel(), QStringLiteral("CH1 Voltage"));
    ASSERT_NE(ch1, nullptr) << "no reading named with its value";
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(ch1);
    const QString name = node->text(QAccessible::Name);
    EXPECT_TRUE(
        name.contains(QRegularExpression(QStringLiteral("^CH1 Voltage -?\\d+\\.\\d+ m?V$"))))
        << name.toStdString();
    // The view puts the focus on its first reading: what a reader speaks as it opens.
    EXPECT_EQ(focusName(), name);

    // The demo's readings change at every poll; the name follows at most once a second, and so
    // does the value, the number the name tells: a reader speaks a label's value changes.
    ASSERT_NE(node->valueInterface(), nullptr) << "a reading without a value to change";
    int changes = 0, shown = 0;
    QString last = name, lastShown = node->text(QAccessible::Value);
    for (int i = 0; i < 30; ++i) {
        settle(100);
        const QString now = node->text(QAccessible::Name);
        EXPECT_DOUBLE_EQ(node->valueInterface()->currentValue().toDouble(),
                         now.section(QLatin1Char(' '), 2, 2).toDouble())
            << "the value is not the number in " << now.toStdString();
        changes += now != last;
        last = now;
        shown += node->text(QAccessible::Value) != lastShown;
        lastShown = node->text(QAccessible::Value);
    }
    EXPECT_GE(shown, 10) << "the demo's readings stood still";
    EXPECT_GE(changes, 2) << "the name never follows the reading";
    EXPECT_LE(changes, 3) << "the name changes faster than once a second";

    // A new range is heard at once.
    const QString before = node->text(QAccessible::Name);
    settle(100); // within the second of the last change
    emit readings->rangeDown(1);
    settle(50);
    EXPECT_NE(node->text(QAccessible::Name), before) << "a new range waits for its second";
}

TEST(ReadingValue, IsTheOneNumberTheReadingShows) {
    const test::ManualScheduler clock;
    QLabel label;
    a11y::markReading(&label, QStringLiteral("Reading"));
    const double none = std::numeric_limits<double>::quiet_NaN();
    const std::pair<const char*, double> cases[] = {
        {"03.351 V", 3.351},
        {"-120.50 mV", -120.5},
        {"1.005 k\u03A9", 1.005},
        {"Overload", none},
        {"", none},
        {"400us/div, CH1: 5 V/div", none},
        {"Step 3 of 20", none},
    };
    for (const auto& [shown, number] : cases) {
        a11y::setReading(&label, QString::fromUtf8(shown), a11y::Pace::urgent);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&label);
        ASSERT_NE(node->valueInterface(), nullptr);
        const double value = node->valueInterface()->currentValue().toDouble();
        if (std::isnan(number))
            EXPECT_TRUE(std::isnan(value)) << shown << " gave " << value;
        else
            EXPECT_DOUBLE_EQ(value, number) << shown;
    }
}

TEST_F(ScreenReader, NoticesAndWhatAKeyChangedAreNotificationsThatShow) {
    ScopeScreen* scope = openDemo();
    ASSERT_NE(scope, nullptr);
    // A notice is a notification (the role Orca speaks when it shows), named by its text.
    root.presenter().showNotice(QStringLiteral("Recording stopped: 3 rows kept in a.csv."));
    QAccessibleInterface* notice = nullptr;
    for (QLabel* label : root.findChildren<QLabel*>())
        if (label->isVisible() && label->text().startsWith(QStringLiteral("Recording stopped")))
            notice = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->role(), QAccessible::Notification);
    EXPECT_EQ(notice->text(QAccessible::Name),
              QStringLiteral("Recording stopped: 3 rows kept in a.csv."));

    // Two quick texts are two notifications: a reader that comes late to the first still reads
    // the first.
    a11y::notify(&root, QStringLiteral("Run / stop: single shot"));
    a11y::notify(&root, QStringLiteral("Run / stop: paused"));
    QStringList told;
    for (QWidget* w : root.findChildren<QWidget*>())
        if (QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
            node && node->role() == QAccessible::Notification && w->isVisible())
            told << node->text(QAccessible::Name);
    EXPECT_TRUE(told.contains(QStringLiteral("Run / stop: single shot")))
        << told.join('|').toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Run / stop: paused")))
        << told.join('|').toStdString();
    EXPECT_EQ(notified(), QStringLiteral("Run / stop: paused"));

    // A key's change, and the state a key changed on a button without the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(notified(), QStringLiteral("Time base: 1ms/div"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S);
    settle();
    EXPECT_TRUE(notified().startsWith(QStringLiteral("Run / stop: single shot")))
        << notified().toStdString();
}

TEST_F(ScreenReader, ANewScreenPutsTheFocusOnAControlAndEscAsksBeforeItDisconnects) {
    auto* home = qobject_cast<ConnectionScreen*>(root.screens().top());
    ASSERT_NE(home, nullptr);
    EXPECT_NE(QApplication::focusWidget(), home) << "the focus is on the bare screen";
    // Tab goes round the connection panel.
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        names << focusName();
    }
    EXPECT_GE(names.count(QStringLiteral("Demo Mode")), 2) << names.join('|').toStdString();

    ScopeScreen* scope = openDemo();
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(focusName(), QStringLiteral("Show or hide buttons"));
    // The trend view has no control of its own: the focus lands on it, named by its heading.
    scope->state().onMultimeterPressed();
    scope->state().onMultimeterPressed();
    settle(200);
    EXPECT_EQ(focusName(), QStringLiteral("DC Voltage Trend"));
    scope->state().onMultimeterPressed();
    settle(200);

    // The editor, the piano and the frequency response are panels named by their titles, which a
    // reader says as the focus enters them, before their first control.
    const auto readsAsPanel = [&](const QString& title, const QString& first) {
        settle(200);
        QAccessibleInterface* screen = QAccessible::queryAccessibleInterface(root.screens().top());
        EXPECT_EQ(screen->role(), QAccessible::Pane) << title.toStdString();
        EXPECT_EQ(screen->text(QAccessible::Name), title);
        EXPECT_EQ(focusName(), first) << title.toStdString();
        root.navigator().back();
        settle(200);
    };
    auto device = std::make_shared<SimulatedDevice>();
    root.navigator().open(ArbitraryEditorRoute{
        .slot = 0, .device = device, .initialSamples = std::nullopt, .onSaved = {}});
    readsAsPanel(QStringLiteral("Arbitrary Waveform \u2014 Arb1"), QStringLiteral("Back"));
    root.navigator().open(PianoRoute{.device = device});
    readsAsPanel(QStringLiteral("Piano Mode"), QStringLiteral("Back"));
    root.navigator().open(ResponseRoute{.device = device});
    readsAsPanel(QStringLiteral("Frequency response"), QStringLiteral("Back"));

    // The generator strip opens with the focus on its first waveform; Esc closes it and the
    // focus goes back to the screen's first button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G);
    settle(200);
    ASSERT_TRUE(scope->state().state().isGeneratorVisible);
    EXPECT_EQ(focusName(), QStringLiteral("Sine"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle(200);
    EXPECT_FALSE(scope->state().state().isGeneratorVisible);
    EXPECT_EQ(focusName(), QStringLiteral("Show or hide buttons"));

    // Esc closes the generator strip, then a DC view, then asks before it disconnects.
    scope->state().toggleGenerator();
    scope->state().onMultimeterPressed();
    settle(200);
    const auto esc = [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle(200);
    };
    esc();
    EXPECT_FALSE(scope->state().state().isGeneratorVisible);
    EXPECT_EQ(scope->state().state().multimeterMode, MainView::multimeter);
    esc();
    EXPECT_EQ(scope->state().state().multimeterMode, MainView::chart);
    EXPECT_EQ(root.screens().top(), scope);
    esc();
    QDialog* question = nullptr;
    for (auto* dialog : root.findChildren<QDialog*>())
        if (dialog->isVisible())
            question = dialog;
    ASSERT_NE(question, nullptr) << "Esc on the chart did not ask";
    EXPECT_EQ(root.screens().top(), scope) << "Esc disconnected without asking";
    bool asks = false;
    for (QLabel* label : question->findChildren<QLabel*>())
        asks |= label->text().startsWith(QStringLiteral("Disconnect from demo?"));
    EXPECT_TRUE(asks);
    question->reject();
    settle(200);
    EXPECT_EQ(root.screens().top(), scope) << "a refused question disconnected";
}

// The editor's gesture modes are read with their state (a checkable button reaches Orca as a plain
// push button, whose pressed state it does not speak), and a new mode is spoken as it changes.
TEST_F(ScreenReader, TheEditorsGestureModesReadTheirStateAndItsChanges) {
    root.navigator().open(ArbitraryEditorRoute{.slot = 0,
                                               .device = std::make_shared<SimulatedDevice>(),
                                               .initialSamples = std::nullopt,
                                               .onSaved = {}});
    settle(200);
    QWidget* screen = root.screens().top();
    const auto node = [&](const char* name) -> QAccessibleInterface* {
        for (QWidget* w : screen->findChildren<QWidget*>())
            if (w->accessibleName() == QLatin1String(name))
                return QAccessible::queryAccessibleInterface(w);
        return nullptr;
    };
    QAccessibleInterface* freeDraw = node("Free draw");
    QAccessibleInterface* pointEdit = node("Point edit");
    ASSERT_NE(freeDraw, nullptr);
    ASSERT_NE(pointEdit, nullptr);
    const auto states = [&] {
        return freeDraw->text(QAccessible::Description) + QLatin1Char('|') +
               pointEdit->text(QAccessible::Description);
    };
    EXPECT_EQ(states(), QStringLiteral("selected|off"));
    EXPECT_TRUE(pointEdit->state().checkable);
    auto* button = qobject_cast<QWidget*>(pointEdit->object());
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    settle();
    EXPECT_EQ(states(), QStringLiteral("off|selected"));
    EXPECT_TRUE(pointEdit->state().checked);
    EXPECT_EQ(notified(), QStringLiteral("Free draw: off, Point edit: selected"));
}

// Orca speaks a slider's value as a bare number: the slider's name carries its value with the
// unit, and a new value of the focused slider is spoken with its unit, a held arrow's at a pace.
TEST_F(ScreenReader, ASliderIsHeardWithItsUnitAtAListenersPace) {
    ScopeScreen* scope = openDemo();
    ASSERT_NE(scope, nullptr);
    scope->state().toggleGenerator();
    settle(200);
    QWidget* slider = nullptr;
    for (QWidget* w : scope->findChildren<QWidget*>())
        if (w->accessibleName() == QLatin1String("Frequency slider"))
            slider = w;
    ASSERT_NE(slider, nullptr);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(slider);
    const auto inUnits = [&] { return node->text(QAccessible::Value); };
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Frequency slider 1.00 kHz"));
    slider->setFocus(Qt::TabFocusReason);
    QTest::keyClick(slider, Qt::Key_End);
    settle();
    const QString first = inUnits();
    EXPECT_NE(first, QStringLiteral("1.00 kHz"));
    EXPECT_EQ(notified(), QStringLiteral("Frequency slider: ") + first);
    for (Qt::Key step : {Qt::Key_Home, Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageUp}) {
        QTest::keyClick(slider, step);
        settle(50);
    }
    EXPECT_EQ(notified(), QStringLiteral("Frequency slider: ") + first)
        << "a held arrow's every step was told";
    settle(a11y::readingPaceMs);
    EXPECT_NE(inUnits(), first);
    EXPECT_EQ(notified(), QStringLiteral("Frequency slider: ") + inUnits());
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Frequency slider ") + inUnits());
}

// The plot's cursor, moved by the arrows while the plot has the focus, is read as the plot's
// reading: a step at once, a held arrow's run at most once a second, ending on where it stopped.
TEST_F(ScreenReader, TheResponseCursorMovedByArrowsIsReadAtAListenersPace) {
    root.navigator().open(ResponseRoute{.device = std::make_shared<SimulatedDevice>()});
    settle(200);
    auto* response = qobject_cast<ResponseScreen*>(root.screens().top());
    ASSERT_NE(response, nullptr);
    response->state().startOrStop();
    for (int i = 0; i < 400 && response->state().running(); ++i)
        settle(200);
    ASSERT_FALSE(response->state().points().empty());
    QWidget* plot = nullptr;
    for (QWidget* w : response->findChildren<QWidget*>())
        if (w->accessibleName().startsWith(QStringLiteral("Gain and phase over frequency")))
            plot = w;
    ASSERT_NE(plot, nullptr);
    plot->setFocus(Qt::TabFocusReason);
    // The sweep's last reading told, and a pace's time after it.
    settle(a11y::readingPaceMs);
    settle(a11y::readingPaceMs);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(plot);
    const auto heard = [&] { return node->text(QAccessible::Name); };

    QTest::keyClick(plot, Qt::Key_Left);
    settle();
    const QString first = response->state().cursorText();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(heard(), QStringLiteral("Gain and phase over frequency ") + first);
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(plot, Qt::Key_Left);
        settle(50);
    }
    EXPECT_EQ(heard(), QStringLiteral("Gain and phase over frequency ") + first)
        << "a held arrow's every step was told";
    settle(a11y::readingPaceMs);
    EXPECT_EQ(heard(),
              QStringLiteral("Gain and phase over frequency ") + response->state().cursorText());
    EXPECT_NE(response->state().cursorText(), first);
}

} // namespace
} // namespace vesk
