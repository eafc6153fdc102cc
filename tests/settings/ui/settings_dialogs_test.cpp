#include "scope/ui/scope_chart.h"
#include "settings/theme_manager.h"
#include "settings/ui/gesture_help_dialog.h"
#include "settings/ui/settings_dialog.h"

#include "fake_services.h"
#include "manual_clock.h"

#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace vesk {
namespace {

QSlider* slider(const QWidget& dialog, const QString& name) {
    for (auto* s : dialog.findChildren<QSlider*>())
        if (s->accessibleName() == name)
            return s;
    return nullptr;
}

QStringList labels(const QWidget& w) {
    QStringList out;
    for (auto* l : w.findChildren<QLabel*>())
        out << l->text();
    return out;
}

class SettingsDialogTest : public ::testing::Test {
protected:
    test::FakeServices services;
    ThemeManager& theme = ThemeManager::instance();
    void SetUp() override { theme.resetToDefaults(); }
    void TearDown() override { theme.resetToDefaults(); }
};

// Each slider writes its value through to the store at once and the row shows it.
TEST_F(SettingsDialogTest, SlidersAndSwitchesWriteThroughAndShowTheStoredValue) {
    SettingsDialog dialog;
    const struct {
        const char* name;
        int position;
        const char* key;
        double stored;
        const char* shown;
    } cases[] = {
        {"Beep Threshold", 4, "continuity_beep_threshold_ohms", 2.5, "2.5 \u03A9"},
        {"Beep Pitch", 40, "continuity_beep_pitch_hz", 4500, "4500 Hz"},
        {"Beep Volume", 10, "continuity_beep_volume", 0.5, "50%"},
        {"Trace Thickness", 8, "trace_thickness", 5, "5.0"},
        {"Cursor Thickness", 0, "cursor_thickness", 0.5, "0.5"},
    };
    for (const auto& c : cases) {
        QSlider* s = slider(dialog, QString::fromUtf8(c.name));
        ASSERT_NE(s, nullptr) << c.name;
        s->setValue(c.position);
        EXPECT_DOUBLE_EQ(services.preferences.values[c.key].toDouble(), c.stored) << c.name;
        EXPECT_TRUE(labels(dialog).contains(QString::fromUtf8(c.shown))) << c.name;
    }
    // The threshold shows in the beep switch's row too.
    EXPECT_TRUE(labels(dialog).contains(QString::fromUtf8("Continuity Beep (< 2.5 \u03A9)")));

    // Each switch writes its setting through.
    const struct {
        const char* name;
        const char* key;
    } switches[] = {{"Digital Phosphor", "persistence_enabled"},
                    {"Haptic Feedback", "continuity_haptic_enabled"}};
    for (const auto& c : switches) {
        QAbstractButton* toggle = nullptr;
        for (auto* b : dialog.findChildren<QAbstractButton*>())
            if (b->accessibleName() == c.name)
                toggle = b;
        ASSERT_NE(toggle, nullptr) << c.name;
        const bool before = toggle->isChecked();
        toggle->click();
        EXPECT_EQ(services.preferences.values[c.key].toBool(), !before) << c.name;
        EXPECT_EQ(toggle->isChecked(), !before) << c.name;
    }
    EXPECT_TRUE(theme.persistenceEnabled());

    // A change from elsewhere shows at once; Restore Defaults puts every default back.
    theme.continuityBeepPitch.set(700);
    EXPECT_EQ(slider(dialog, "Beep Pitch")->value(), 2);
    auto* restore = dialog.findChild<QPushButton*>();
    for (auto* b : dialog.findChildren<QPushButton*>())
        if (b->text() == "Restore Defaults")
            restore = b;
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_EQ(theme.continuityBeepPitch(), theme.continuityBeepPitch.defaultValue());
    EXPECT_EQ(theme.traceThickness(), theme.traceThickness.defaultValue());
    EXPECT_TRUE(labels(dialog).contains("2500 Hz"));
}

// The dialog offers every declared setting exactly once, with the control its kind takes.
TEST_F(SettingsDialogTest, EveryDeclaredSettingHasOneControl) {
    SettingsDialog dialog;
    ASSERT_EQ(theme.settings().size(), 15u);
    for (SettingRow* setting : theme.settings()) {
        const auto controls = dialog.findChildren<QWidget*>(QLatin1String(setting->key()));
        ASSERT_EQ(controls.size(), 1) << setting->key();
        QWidget* control = controls[0];
        EXPECT_EQ(qobject_cast<QSlider*>(control) != nullptr,
                  dynamic_cast<Setting<double>*>(setting) != nullptr)
            << setting->key();
        // A switch for a flag; a colour's swatch is a button too, one that does not toggle.
        const auto* button = qobject_cast<QAbstractButton*>(control);
        EXPECT_EQ(button && button->isCheckable(), dynamic_cast<Setting<bool>*>(setting) != nullptr)
            << setting->key();
        EXPECT_FALSE(control->accessibleName().isEmpty()) << setting->key();
    }
}

// A wheel turned over a slider scrolls the dialog unless that slider has the focus; Restore
// Defaults is in view without scrolling in the program's 1280x800 window.
TEST_F(SettingsDialogTest, TheWheelScrollsPastSlidersAndRestoreDefaultsIsInView) {
    QWidget window;
    window.resize(1280, 800);
    window.show();
    SettingsDialog dialog(&window);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    QSlider* cursor = slider(dialog, "Cursor Thickness");
    ASSERT_NE(cursor, nullptr);
    auto notch = [&] {
        const QPointF at = QRectF(cursor->rect()).center();
        QWheelEvent wheel(at, cursor->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(cursor, &wheel);
        return wheel.isAccepted();
    };
    EXPECT_FALSE(notch()) << "left to the dialog's scrolling";
    EXPECT_EQ(theme.cursorThickness(), theme.cursorThickness.defaultValue());
    cursor->setFocus();
    EXPECT_TRUE(notch());
    EXPECT_LT(theme.cursorThickness(), theme.cursorThickness.defaultValue());

    QPushButton* restore = nullptr;
    for (auto* b : dialog.findChildren<QPushButton*>())
        if (b->text() == "Restore Defaults")
            restore = b;
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->visibleRegion().boundingRect(), restore->rect());
}

// A colour picked in the picker is applied while the user drags: it reaches the chart at once.
TEST_F(SettingsDialogTest, APickedColourReachesTheChartLive) {
    test::ManualScheduler clock;
    QWidget window;
    window.resize(800, 600);
    SettingsDialog dialog(&window);
    dialog.show();
    QWidget* swatch = nullptr;
    for (auto* w : dialog.findChildren<QWidget*>())
        if (w->accessibleName() == "CH1 Color" && !qobject_cast<QLabel*>(w))
            swatch = w;
    ASSERT_NE(swatch, nullptr);
    QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center());
    ASSERT_NE(dialog.openPicker(), nullptr);
    EXPECT_EQ(dialog.openPicker()->windowTitle(), "CH1 Color");
    auto* picker = dialog.openPicker()->findChild<QColorDialog*>();
    ASSERT_NE(picker, nullptr);
    picker->setCurrentColor(QColor(10, 200, 30));
    EXPECT_EQ(theme.ch1Color(), QColor(10, 200, 30));
    EXPECT_EQ(ChartStyle::fromSettings().ch1, QColor(10, 200, 30));
    EXPECT_EQ(services.preferences.values["ch1_color"].toLongLong(), 0xFF0AC81ELL);
}

// The device's fields as it wrote them: a numeric serial number keeps all its digits.
TEST(GestureHelpDialogView, FieldsShowAsTheDeviceWroteThem) {
    test::FakeServices services;
    const struct {
        QJsonValue serial;
        const char* shown;
    } cases[] = {{12345678, "12345678"}, {1.5, "1.5"}, {"A1B2", "A1B2"}, {true, "true"}};
    for (const auto& c : cases) {
        DeviceInfoRoute in;
        in.deviceStatus = QJsonObject{{"serial_number", c.serial}};
        GestureHelpDialog dialog(in);
        EXPECT_TRUE(labels(dialog).contains(c.shown)) << c.shown;
    }
}

TEST(GestureHelpDialogView, InfoTabFieldsAndButtons) {
    test::FakeServices services;
    QStringList calls;
    DeviceInfoRoute in;
    in.deviceStatus = QJsonObject{{"serial_number", QJsonValue::Null}};
    in.onOpenSettings = [&] { calls << "settings"; };
    in.onPrivacyPolicy = [&] { calls << "privacy"; };
    in.shortcuts = {{"Space", "Play / pause"}, {"Ctrl+Shift+E", "Export the song"}};
    GestureHelpDialog dialog(in);
    dialog.show();
    EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
    EXPECT_EQ(dialog.tabs()->tabText(2), "Info");
    const QStringList shown = labels(dialog);
    // The keys the opening screen gives, in the platform's own spelling, and no others.
    for (const ShortcutRow& row : in.shortcuts) {
        EXPECT_TRUE(shown.contains(QKeySequence(row.keys).toString(QKeySequence::NativeText)))
            << row.keys.toStdString();
        EXPECT_TRUE(shown.contains(row.what)) << row.what.toStdString();
    }
    EXPECT_FALSE(shown.contains("Run / stop"));
    EXPECT_EQ(shown.count("Unknown"), 2); // a null serial number, a missing firmware version
    EXPECT_FALSE(shown.join('|').contains("Version: "));
    QToolButton* settings = nullptr;
    QToolButton* privacy = nullptr;
    for (auto* b : dialog.findChildren<QToolButton*>()) {
        if (b->text() == "Settings")
            settings = b;
        if (b->text() == "Privacy")
            privacy = b;
    }
    ASSERT_TRUE(settings && privacy);
    QTest::mouseClick(privacy, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible()); // the privacy page leaves the dialog open
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(calls, QStringList({"privacy", "settings"}));

    GestureHelpDialog empty(DeviceInfoRoute{});
    EXPECT_TRUE(labels(empty).contains("No Device Information Available"));
    for (auto* b : empty.findChildren<QToolButton*>())
        EXPECT_FALSE(
            QStringList({"Settings", "Recalibrate", "Privacy", "Disconnect"}).contains(b->text()))
            << b->text().toStdString();
}

// Nothing in the dialogs needs a pointer: the colour swatches are Tab stops that Space opens, a
// slider is read in the units its row shows, and the help's pages scroll from the keyboard.
TEST_F(SettingsDialogTest, SwatchesSlidersAndHelpPagesByKeyboard) {
    test::ManualScheduler clock;
    QWidget window;
    window.resize(800, 600);
    SettingsDialog dialog(&window);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* swatch = dialog.findChild<QWidget*>(QStringLiteral("ch1_color"));
    ASSERT_NE(swatch, nullptr);
    EXPECT_TRUE(swatch->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(swatch)->role(), QAccessible::PushButton);
    swatch->setFocus(Qt::TabFocusReason);
    QTest::keyClick(swatch, Qt::Key_Space);
    ASSERT_NE(dialog.openPicker(), nullptr);
    EXPECT_EQ(dialog.openPicker()->windowTitle(), "CH1 Color");
    dialog.openPicker()->reject();

    auto* volume = dialog.findChild<QSlider*>(QStringLiteral("continuity_beep_volume"));
    ASSERT_NE(volume, nullptr);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(volume);
    ASSERT_NE(read->valueInterface(), nullptr);
    const double shown = read->valueInterface()->currentValue().toDouble();
    EXPECT_TRUE(read->text(QAccessible::Value).startsWith(QString::number(shown)))
        << shown << " " << read->text(QAccessible::Value).toStdString();
    EXPECT_GT(shown, 1.0) << "a percentage, not the slider's step";
    EXPECT_EQ(read->valueInterface()->maximumValue().toDouble(), 100.0);
    read->valueInterface()->setCurrentValue(50.0);
    EXPECT_EQ(read->valueInterface()->currentValue().toDouble(), 50.0);
    EXPECT_EQ(read->text(QAccessible::Value), "50%");

    DeviceInfoRoute in;
    for (int i = 0; i < 40; ++i)
        in.shortcuts.push_back(
            {QStringLiteral("F%1").arg(i % 12 + 1), QStringLiteral("Key %1").arg(i)});
    QWidget small;
    small.resize(600, 400);
    GestureHelpDialog help(in, &small);
    help.show();
    QApplication::setActiveWindow(&help);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&help));
    help.tabs()->tabBar()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(help.tabs()->tabBar(), Qt::Key_Tab);
    auto* page = qobject_cast<QScrollArea*>(help.tabs()->widget(0));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), page) << "Tab goes from the tabs into the page";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(page)->text(QAccessible::Name), "Controls");
    ASSERT_GT(page->verticalScrollBar()->maximum(), 0);
    QTest::keyClick(page, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_PageDown);
    QTest::keyClick(page, Qt::Key_Down);
    EXPECT_GT(page->verticalScrollBar()->value(), 0);
}

} // namespace
} // namespace vesk
