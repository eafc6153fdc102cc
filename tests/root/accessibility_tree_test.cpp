// What a screen reader finds on every screen and dialog, read through Qt's accessibility
// interfaces as the platform bridge reads them.

#include "common/ui/accessibility.h"
#include "common/ui/icon_font.h"
#include "common/ui/keyboard.h"
#include "common/ui/long_press.h"
#include "common/ui/round_button.h"
#include "connection/connection_screen_state.h"
#include "connection/ui/connection_screen.h"
#include "connection/ui/wifi_setup_dialog.h"
#include "device/endpoints.h"
#include "device/simulated_device.h"
#include "generator/arbitrary_editor_route.h"
#include "generator/arbitrary_editor_state.h"
#include "generator/ui/arbitrary_signal_screen.h"
#include "multimeter/ui/multimeter_screen.h"
#include "piano/piano_route.h"
#include "response/response_screen_state.h"
#include "response/ui/response_screen.h"
#include "root/screen_stack.h"
#include "root/velk_scope_app.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scope_chart.h"
#include "scope/ui/scope_control_bar.h"
#include "scope/ui/scope_screen.h"
#include "settings/settings_routes.h"
#include "shell/navigator.h"
#include "shell/presenter.h"

#include "fake_device.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

namespace vesk {
namespace {

// Decides which nodes must carry a usable name. Roles not listed count as soon as they can take
// the focus, which brings in custom widgets with unusual roles.
bool isInteractive(QAccessibleInterface* node) {
    switch (node->role()) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    case QAccessible::ScrollBar: // named by Qt after its orientation
        return false;
    default:
        return node->state().focusable;
    }
}

// A node that is merely scrolled out of view still counts as shown, since the offscreen flag is a
// separate one.
bool isShown(QAccessibleInterface* node) {
    return !node->state().invisible;
}

// A name a listener cannot use: the ligature of the icon the button draws ("visibility_off",
// "pause": lower-case words joined by underscores), or a lone letter or sign ("T", "V", "∆").
QString flawOf(const QString& name) {
    // Case matters here: "pause" matches, while "Run / stop" passes for its capital and its
    // spaces. A control named with a single lower-case word is therefore reported even if it draws
    // no icon.
    static const QRegularExpression ligature(QStringLiteral("^[a-z][a-z0-9]*(_[a-z0-9]+)*$"));
    if (name.trimmed().isEmpty())
        return QStringLiteral("has no name");
    if (ligature.match(name).hasMatch())
        return QStringLiteral("is named after its icon glyph");
    if (name.trimmed().size() == 1)
        return QStringLiteral("is named by a single letter");
    // An empty result means the name is usable; faultsUnder relies on that.
    return {};
}

// Some nodes have no QObject behind them, for instance parts a widget paints itself; these are
// described by role and name alone.
QString describe(QAccessibleInterface* node) {
    QString out = QStringLiteral("role %1").arg(static_cast<int>(node->role()));
    if (QObject* o = node->object())
        out += QStringLiteral(" %1 %2").arg(QString::fromLatin1(o->metaObject()->className()),
                                            o->objectName());
    return out + QStringLiteral(" \"%1\"").arg(node->text(QAccessible::Name));
}

// A name that is a picture's, not words: the ligature an icon-font label draws ("radar", "speed"),
// a lone sign ("●"), or a name that carries a sign drawn to show a list opens ("▾").
QString glyphFlawOf(QAccessibleInterface* node) {
    const QString trimmed = node->text(QAccessible::Name).trimmed();
    auto* widget = qobject_cast<QWidget*>(node->object());
    QString drawn;
    if (auto* label = qobject_cast<QLabel*>(widget))
        drawn = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        drawn = button->text();
    if (!trimmed.isEmpty() && trimmed == drawn.trimmed() &&
        widget->font().family() == QLatin1String(IconFont::family))
        return QStringLiteral("is named after an icon glyph");
    if (trimmed.size() == 1 && !trimmed[0].isLetterOrNumber())
        return QStringLiteral("is named by a lone symbol");
    if (trimmed.contains(QChar(0x25BE)) || trimmed.contains(QChar(0x25BC)))
        return QStringLiteral("has an arrow sign in its name");
    return {};
}

// A container that a screen reader speaks as the focus enters it even without a name (Orca says
// "layered pane"), where an unnamed filler or panel is passed over as layout.
bool speaksItsRole(QAccessibleInterface* node) {
    return node->role() == QAccessible::LayeredPane || node->role() == QAccessible::Form;
}

bool holdsAControl(QAccessibleInterface* node) {
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i);
            child && isShown(child) && (child->state().focusable || holdsAControl(child)))
            return true;
    return false;
}

// Whether the widget is on the screen: shown, in a window that shows or, for a panel drawn in a
// graphics view, through a proxy that shows in a view that is on the screen.
bool onScreen(const QWidget* w) {
    if (!w || !w->isVisible())
        return false;
    const QWidget* window = w->window();
    if (QGraphicsProxyWidget* proxy = window->graphicsProxyWidget()) {
        if (!proxy->isVisible() || !proxy->scene())
            return false;
        const QList<QGraphicsView*> views = proxy->scene()->views();
        return std::any_of(views.begin(), views.end(),
                           [](QGraphicsView* v) { return onScreen(v); });
    }
    return !window->testAttribute(Qt::WA_DontShowOnScreen);
}

// The widget is the window or lies inside it, through the proxies of the views it holds.
bool within(const QWidget* w, const QWidget* window) {
    while (w && w != window) {
        if (w->parentWidget())
            w = w->parentWidget();
        else if (QGraphicsProxyWidget* proxy = w->graphicsProxyWidget();
                 proxy && proxy->scene() && !proxy->scene()->views().isEmpty())
            w = proxy->scene()->views().first();
        else
            return false;
    }
    return w == window;
}

// The widget's descendants, and those of the panels its graphics views show (a panel in a view is
// no child of the view: findChildren stops there).
QList<QWidget*> widgetsUnder(QWidget* top) {
    QList<QWidget*> out = top->findChildren<QWidget*>();
    for (int i = 0; i < out.size(); ++i)
        if (auto* view = qobject_cast<QGraphicsView*>(out[i]); view && view->scene())
            for (QGraphicsItem* item : view->scene()->items())
                if (auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(item);
                    proxy && proxy->widget())
                    out << proxy->widget() << proxy->widget()->findChildren<QWidget*>();
    return out;
}

// Every control that Tab reaches in the window, going round once from the one with the focus.
std::set<const QWidget*> tabStops(QWidget* window) {
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        return {};
    if (!within(keyboard::focusedControl(), window))
        QTest::keyClick(window, Qt::Key_Tab);
    QWidget* start = keyboard::focusedControl();
    std::set<const QWidget*> reached{start};
    for (int i = 0; i < 400 && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = keyboard::focusedControl();
        if (now == start)
            break;
        reached.insert(now);
    }
    if (start)
        start->setFocus(Qt::OtherFocusReason);
    return reached;
}

// What the pointer can use and the keyboard cannot: every shown widget with a click handler (a
// button) or a pointing hand is a Tab stop that Tab reaches, and is read as a control; one with a
// long press says in its tooltip which key does it.
QStringList unreachableUnder(QWidget* top) {
    QStringList faults;
    std::optional<std::set<const QWidget*>> reached;
    for (QWidget* w : widgetsUnder(top)) {
        if (!w->isVisible() || w->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        const bool clickable =
            qobject_cast<QAbstractButton*>(w) || w->cursor().shape() == Qt::PointingHandCursor;
        if (!clickable)
            continue;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
        if (!(w->focusPolicy() & Qt::TabFocus))
            faults << describe(node) + QStringLiteral(" is no Tab stop");
        else if (w->isEnabled() &&
                 !(reached ? *reached : *(reached = tabStops(top->window()))).count(w))
            faults << describe(node) + QStringLiteral(" is passed over by Tab");
        if (!isInteractive(node) || node->role() == QAccessible::Client)
            faults << describe(node) + QStringLiteral(" is not read as a control");
        // A long press is found by its tooltip: the tooltip names its key too.
        for (LongPress* hold : w->findChildren<LongPress*>(Qt::FindDirectChildrenOnly))
            if (!hold->name().isEmpty() && !w->toolTip().contains(LongPress::keyName()))
                faults << describe(node) +
                              QStringLiteral(" has a tooltip without its long press's key");
    }
    return faults;
}

// The tree as a screen reader walks it, from the application down: each of the window's widgets
// is one node under one parent (a panel drawn in a graphics view is the view's child, not a window
// of its own beside it), and a node read as showing is on the screen.
QStringList applicationFaults(const QWidget* window) {
    QStringList faults;
    std::set<QObject*> seen;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            auto* widget = child ? qobject_cast<QWidget*>(child->object()) : nullptr;
            if (!widget || !within(widget, window))
                continue;
            const QString where = describe(child) + QStringLiteral(" under ") + describe(node);
            if (!seen.insert(widget).second) {
                faults << where + QStringLiteral(" is listed twice");
                continue;
            }
            if (isShown(child) && !onScreen(widget))
                faults << where + QStringLiteral(" is read as showing but is hidden");
            else if (child->parent() != node)
                faults << where + QStringLiteral(" names another parent");
            else
                walk(child);
        }
    };
    walk(QAccessible::queryAccessibleInterface(qApp));
    return faults;
}

// Every fault of the tree under the widget: interactive elements without a usable name, siblings
// a listener could not tell apart, names that are glyphs, combo boxes read by their entry instead
// of their label, clickable widgets out of the keyboard's reach, and, in the window's tree from the
// application down, a widget listed twice or read as showing while it is hidden.
QStringList faultsUnder(QObject* top) {
    QStringList faults;
    if (auto* widget = qobject_cast<QWidget*>(top))
        faults << unreachableUnder(widget) << applicationFaults(widget->window());
    std::function<void(QAccessibleInterface*, const QString&)> walk =
        [&](QAccessibleInterface* node, const QString& path) {
            std::map<QString, int> names;
            for (int i = 0; i < node->childCount(); ++i) {
                QAccessibleInterface* child = node->child(i);
                if (!child || !isShown(child))
                    continue;
                const QString name = child->text(QAccessible::Name);
                const QString where = path + QStringLiteral(" > ") + describe(child);
                if (const QString flaw = glyphFlawOf(child); !flaw.isEmpty())
                    faults << where + QStringLiteral(" ") + flaw;
                if (child->role() == QAccessible::ComboBox &&
                    name == child->text(QAccessible::Value))
                    faults << where + QStringLiteral(" is read by its entry, not its label");
                if (name.isEmpty() && speaksItsRole(child) && holdsAControl(child))
                    faults << where + QStringLiteral(" is an unnamed container spoken by its role");
                if (isInteractive(child)) {
                    if (const QString flaw = flawOf(name); !flaw.isEmpty())
                        faults << where + QStringLiteral(" ") + flaw;
                    else if (++names[name] == 2)
                        faults << where + QStringLiteral(" shares its name with a sibling");
                }
                walk(child, path + QStringLiteral(" > ") + name);
            }
        };
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(top);
    if (!root)
        return {QStringLiteral("no accessible interface")};
    walk(root, describe(root));
    return faults;
}

// Every shown node of the tree, to look names, values and texts up in.
std::vector<QAccessibleInterface*> nodesUnder(QObject* top) {
    // Parents come before their children and siblings in child order, which the control bar test
    // relies on. Qt owns the interfaces and drops them with their objects, so collect the list
    // again after the screen has changed.
    std::vector<QAccessibleInterface*> out;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        out.push_back(node);
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface* child = node->child(i); child && isShown(child))
                walk(child);
    };
    if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(top))
        walk(root);
    return out;
}

// The first node of that name.
QAccessibleInterface* namedNode(QObject* top, const QString& name) {
    // The match is exact, and the first hit may be a caption sharing its name with the control
    // after it; the multimeter test walks the nodes itself for that reason.
    for (QAccessibleInterface* node : nodesUnder(top))
        if (node->text(QAccessible::Name) == name)
            return node;
    return nullptr;
}

// The first control read in units that is named so: its name carries its value text after the name.
QAccessibleInterface* controlNamed(QObject* top, const QString& name) {
    for (QAccessibleInterface* node : nodesUnder(top))
        if (node->valueInterface() && node->text(QAccessible::Name) ==
                                          name + QLatin1Char(' ') + node->text(QAccessible::Value))
            return node;
    return nullptr;
}

// What a screen reader reads out as the node's current value: its value text (a reading's, a
// slider's in units), or else the number of its value interface, where it has one.
QString valueOf(QAccessibleInterface* node) {
    if (const QString text = node->text(QAccessible::Value); !text.isEmpty())
        return text;
    if (QAccessibleValueInterface* value = node->valueInterface())
        if (const double number = value->currentValue().toDouble(); !std::isnan(number))
            return value->currentValue().toString();
    return {};
}

// Drives the whole application on a manual clock and fake services. The member order matters:
// clock and services are built before the application and destroyed after it.
class AccessibilityTree : public ::testing::Test {
protected:
    test::ManualScheduler clock;
    test::FakeServices services;
    VelkScopeApp root;

    // The window has to be shown first, because widgets that are not visible are flagged invisible
    // and the walks would pass over them.
    void SetUp() override {
        root.resize(1280, 800);
        root.show();
        QCoreApplication::processEvents();
    }
    // Lets due timers fire, then handles the events they caused. Deferred deletions are sent
    // explicitly because processEvents leaves them pending here, and a closed screen would
    // otherwise remain in the tree.
    void settle() {
        clock.advance(200);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QDialog* openDialog() const {
        // findChildren also returns hidden dialogs, hence the visibility check. With two open at
        // once, the first one found is returned.
        for (auto* dialog : root.findChildren<QDialog*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // Returns null if the connection screen is not on top or demo mode did not lead to the scope
    // screen, so callers assert on the result.
    ScopeScreen* openDemo() {
        auto* home = qobject_cast<ConnectionScreen*>(root.screens().top());
        if (!home)
            return nullptr;
        home->state().enterDemoMode();
        settle();
        return qobject_cast<ScopeScreen*>(root.screens().top());
    }
};

TEST_F(AccessibilityTree, EveryScreenNamesItsControlsDistinctly) {
    clock.advance(ConnectionScreenState::discoveryDelayMs);
    ASSERT_EQ(services.browser.listeners.size(), 1u);
    services.browser.listeners[0].found({"Vesk-Scope 1A2B3C4D", "a.local", {"10.0.0.1"}, 80});
    services.browser.listeners[0].found({"Vesk-Scope 5E6F7A8B", "b.local", {"10.0.0.2"}, 80});
    settle();
    EXPECT_EQ(faultsUnder(&root), QStringList()) << "connection screen";
    EXPECT_NE(namedNode(&root, QStringLiteral("Demo Mode")), nullptr);
    EXPECT_NE(namedNode(&root, QStringLiteral("Vesk-Scope 1A2B3C4D")), nullptr)
        << "the discovered devices are read from the panel in its scaling view";

    {
        WifiSetupDialog wifi(QStringLiteral("10.0.0.1"), root.presenter(), &root);
        wifi.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(faultsUnder(&wifi), QStringList()) << "Wi-Fi setup";
    }

    ScopeScreen* scope = openDemo();
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(faultsUnder(&root), QStringList()) << "scope screen";
    // Every mode the control bar and the overlays show.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"generator panel", [&] { scope->state().toggleGenerator(); }},
        {"cursors", [&] { scope->state().onMeasureModePressed(); }},
        {"math and XY",
         [&] {
             scope->state().onMathModePressed();
             scope->state().toggleAdvancedMode();
         }},
        {"collapsed bar", [&] { scope->state().toggleExpanded(); }},
        {"multimeter",
         [&] {
             scope->state().toggleExpanded();
             scope->state().onMultimeterPressed();
         }},
        {"trend", [&] { scope->state().onMultimeterPressed(); }},
    };
    for (const auto& [what, step] : steps) {
        step();
        settle();
        EXPECT_EQ(faultsUnder(&root), QStringList()) << what;
    }

    auto device = std::make_shared<SimulatedDevice>();
    root.navigator().open(ArbitraryEditorRoute{
        .slot = 0, .device = device, .initialSamples = std::nullopt, .onSaved = {}});
    settle();
    EXPECT_EQ(faultsUnder(root.screens().top()), QStringList()) << "arbitrary editor";
    auto* editor = qobject_cast<ArbitrarySignalScreen*>(root.screens().top());
    ASSERT_NE(editor, nullptr);
    editor->state().toggleFourierPanel();
    settle();
    EXPECT_EQ(faultsUnder(editor), QStringList()) << "Fourier panel";
    EXPECT_NE(controlNamed(editor, QStringLiteral("Harmonic 31 level")), nullptr);
    EXPECT_NE(controlNamed(editor, QStringLiteral("Waveform drawing area")), nullptr);
    root.navigator().back();
    root.navigator().open(PianoRoute{.device = device});
    settle();
    EXPECT_EQ(faultsUnder(root.screens().top()), QStringList()) << "piano";
    for (const char* note : {"C3", "C#3", "A4", "C8"})
        EXPECT_NE(namedNode(root.screens().top(), QString::fromLatin1(note)), nullptr) << note;
    root.navigator().back();
    root.navigator().open(ResponseRoute{.device = device});
    settle();
    EXPECT_EQ(faultsUnder(root.screens().top()), QStringList()) << "frequency response";
    auto* response = qobject_cast<ResponseScreen*>(root.screens().top());
    ASSERT_NE(response, nullptr);
    response->state().startOrStop();
    for (int i = 0; i < 200 && response->state().running(); ++i)
        settle();
    EXPECT_EQ(faultsUnder(response), QStringList()) << "frequency response after a sweep";
    QAccessibleInterface* readouts = namedNode(response, QStringLiteral("Read-outs"));
    ASSERT_NE(readouts, nullptr);
    EXPECT_TRUE(valueOf(readouts).startsWith(QStringLiteral("Pass band: -")))
        << valueOf(readouts).toStdString();
    root.navigator().back();
    settle();

    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"settings", [&] { root.navigator().open(SettingsRoute{}); }},
        {"help and device information",
         [&] {
             root.navigator().open(
                 DeviceInfoRoute{.deviceStatus = QJsonObject{{"firmware_version", "2.2.0"}},
                                 .appVersion = QStringLiteral("1.0"),
                                 .shortcuts = {{"Space", "Run / stop"}},
                                 .onPrivacyPolicy = [] {},
                                 .onOpenSettings = [] {},
                                 .onDisconnect = [] {},
                                 .onRecalibrate = [] {}});
         }},
    };
    for (const auto& [what, open] : dialogs) {
        open();
        QCoreApplication::processEvents();
        QDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr) << what;
        EXPECT_EQ(faultsUnder(dialog), QStringList()) << what;
        if (QString::fromLatin1(what) == QLatin1String("settings")) {
            int swatches = 0;
            for (QAccessibleInterface* node : nodesUnder(dialog))
                swatches += node->role() == QAccessible::PushButton && node->object() &&
                            node->object()->objectName().endsWith(QLatin1String("_color"));
            EXPECT_EQ(swatches, 7) << "the colour swatches are walked as buttons";
        }
        for (auto* tabs : dialog->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                EXPECT_EQ(faultsUnder(dialog), QStringList()) << what << ": " << i;
            }
        dialog->close();
        settle();
    }

    auto confirmation = root.presenter().confirm(
        QStringLiteral("Delete song?"), QStringLiteral("It cannot be restored."),
        QStringLiteral("Delete"), QStringLiteral("Cancel"));
    QCoreApplication::processEvents();
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(faultsUnder(openDialog()), QStringList()) << "confirmation";
    openDialog()->reject();
    settle();
}

// A slider reads what it sets in the units its row shows (in its name too: Orca speaks a slider's
// bare number), and a combo box reads by its label with its entry as its value.
TEST_F(AccessibilityTree, SlidersReadInTheirUnitsAndComboBoxesByTheirLabel) {
    ScopeScreen* scope = openDemo();
    ASSERT_NE(scope, nullptr);
    scope->state().toggleGenerator();
    settle();
    QAccessibleInterface* frequency = namedNode(scope, QStringLiteral("Frequency slider 1.00 kHz"));
    ASSERT_NE(frequency, nullptr);
    ASSERT_NE(frequency->valueInterface(), nullptr);
    EXPECT_DOUBLE_EQ(frequency->valueInterface()->currentValue().toDouble(), 1000.0);
    EXPECT_EQ(frequency->text(QAccessible::Value), "1.00 kHz");
    frequency->valueInterface()->setCurrentValue(440.0);
    settle();
    EXPECT_NEAR(frequency->valueInterface()->currentValue().toDouble(), 440.0, 1.0);
    EXPECT_TRUE(frequency->text(QAccessible::Value).endsWith(QStringLiteral(" Hz")));
    EXPECT_EQ(frequency->text(QAccessible::Name),
              "Frequency slider " + frequency->text(QAccessible::Value));
    QAccessibleInterface* step = namedNode(scope, QStringLiteral("Frequency step"));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->role(), QAccessible::ComboBox);
    EXPECT_EQ(step->text(QAccessible::Value), "1 Hz");
    // Orca speaks a combo box's shown text as its value, and passes over the change Qt tells of
    // one: an entry chosen with the arrows is heard as what a key changed.
    ASSERT_NE(step->textInterface(), nullptr);
    EXPECT_EQ(step->textInterface()->text(0, step->textInterface()->characterCount()), "1 Hz");
    auto* box = qobject_cast<QWidget*>(step->object());
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    settle();
    EXPECT_NE(step->text(QAccessible::Value), "1 Hz");
    EXPECT_EQ(a11y::lastNotified(box), "Frequency step: " + step->text(QAccessible::Value));

    root.navigator().open(PianoRoute{.device = std::make_shared<SimulatedDevice>()});
    settle();
    QAccessibleInterface* speed =
        namedNode(root.screens().top(), QStringLiteral("Playback speed 1.00x"));
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(speed->valueInterface(), nullptr);
    EXPECT_DOUBLE_EQ(speed->valueInterface()->currentValue().toDouble(), 1.0);
    EXPECT_EQ(speed->text(QAccessible::Value), "1.00x");
    root.navigator().back();
    settle();
}

TEST_F(AccessibilityTree, TheControlBarReadsInItsOrderWithItsState) {
    ScopeScreen* scope = openDemo();
    ASSERT_NE(scope, nullptr);
    auto* bar = scope->findChild<ScopeControlBar*>();
    ASSERT_NE(bar, nullptr);
    // Compared as a complete list, so a button that is missing, added, renamed or moved fails the
    // test.
    const QStringList expected = {
        "Show or hide buttons", "Trigger source",      "Trigger edge",   "Trigger gesture mode",
        "Offset gesture mode",  "Scale gesture mode",  "Channels shown", "Run / stop",
        "Multimeter",           "Measurement cursors", "Math trace",     "XY and spectrum",
        "Signal generator",     "Information"};
    QStringList names;
    for (QAccessibleInterface* node : nodesUnder(bar))
        if (node->role() == QAccessible::PushButton)
            names << node->text(QAccessible::Name);
    EXPECT_EQ(names, expected);

    // The state is read with the name: the edge, and whether the scope runs.
    auto stateOf = [&](ControlButton which) {
        // Looked up anew on each call, so that the text is the current one. Description and value
        // are joined because either may carry the state, with a bar between them so that no match
        // can span both.
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(bar->button(which));
        return node->text(QAccessible::Description) + QLatin1Char('|') + valueOf(node);
    };
    EXPECT_TRUE(stateOf(ControlButton::triggerEdge).contains(QStringLiteral("rising")));
    EXPECT_TRUE(stateOf(ControlButton::run).contains(QStringLiteral("running")));
    scope->state().setTriggerEdge(false);
    scope->state().toggleFetching();
    // Both changes are given time to reach the buttons before their text is read again.
    settle();
    EXPECT_TRUE(stateOf(ControlButton::triggerEdge).contains(QStringLiteral("falling")));
    EXPECT_TRUE(stateOf(ControlButton::run).contains(QStringLiteral("paused")));
}

TEST_F(AccessibilityTree, MultimeterReadingsAreValuesAndNoticesAreRead) {
    ScopeScreen* scope = openDemo();
    ASSERT_NE(scope, nullptr);
    scope->state().onMultimeterPressed();
    for (int i = 0; i < 20; ++i)
        settle(); // the simulated readings arrive
    auto* view = scope->findChild<MultimeterScreen*>();
    ASSERT_NE(view, nullptr);
    const QStringList readings = view->readingTexts();
    ASSERT_EQ(readings.size(), 4);
    ASSERT_NE(readings[0].trimmed(), QString()) << "no reading arrived";
    for (const char* name : {"CH1 Voltage", "CH2 Voltage", "Resistance"}) {
        // The reading is named by its caption and a reading (a reader reads a label by its name;
        // the name follows at a pace), and has the latest reading as its value.
        const QRegularExpression named(QLatin1String(name) +
                                       QStringLiteral(" -?\\d+\\.\\d+ (m?V|k?\u03a9)$"));
        QString value;
        for (QAccessibleInterface* node : nodesUnder(&root))
            if (named.match(node->text(QAccessible::Name)).hasMatch() && !valueOf(node).isEmpty())
                value = valueOf(node);
        EXPECT_TRUE(readings.contains(value)) << name << ": " << value.toStdString();
    }

    // A notice is read from the notice bar while it shows (its announcement goes to the platform's
    // bridge, which the offscreen platform has not: tests/e2e/orca_e2e.py hears it).
    root.presenter().showNotice(QStringLiteral("Saved trace.csv"));
    QAccessibleInterface* notice = namedNode(&root, QStringLiteral("Saved trace.csv"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->role(), QAccessible::Notification) << "a notification is read as it shows";
}

// The painted read-outs of the chart are read as text: the scale at all times, the banner while the
// device sends no frames.
TEST_F(AccessibilityTree, TheScaleAndTheNoDataBannerAreReadAsText) {
    test::FakeHttpServer device;
    device.setRoute(endpoints::status, {.body = "{}"});
    device.setRoute(endpoints::trace, {.status = 503});
    test::ReplyCounter replies(device);
    auto* home = qobject_cast<ConnectionScreen*>(root.screens().top());
    ASSERT_NE(home, nullptr);
    home->state().setAddressText(device.address());
    home->state().connectTo(std::nullopt, std::nullopt);
    ASSERT_TRUE(replies.waitFor(1));
    auto* scope = qobject_cast<ScopeScreen*>(root.screens().top());
    ASSERT_NE(scope, nullptr);

    QAccessibleInterface* scale = nullptr;
    for (QAccessibleInterface* node : nodesUnder(scope))
        if (node->text(QAccessible::Name).startsWith(QStringLiteral("Scale ")))
            scale = node;
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->text(QAccessible::Name), QStringLiteral("Scale ") + valueOf(scale));
    EXPECT_TRUE(valueOf(scale).contains(QStringLiteral("/div, CH1: ")))
        << valueOf(scale).toStdString();
    QAccessibleInterface* chart =
        QAccessible::queryAccessibleInterface(scope->findChild<ScopeChart*>());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->text(QAccessible::Name), QStringLiteral("Oscilloscope chart"));
    EXPECT_EQ(valueOf(chart), QString());
    for (int i = 0; i < 50 && valueOf(chart).isEmpty(); ++i) {
        ASSERT_TRUE(replies.waitUntilIdle());
        clock.advance(100);
    }
    EXPECT_TRUE(valueOf(chart).startsWith(QStringLiteral("No data from the device for")))
        << valueOf(chart).toStdString();
    scope->state().disconnectDevice();
    ASSERT_TRUE(replies.waitUntilIdle());
}

} // namespace
} // namespace vesk
