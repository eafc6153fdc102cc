#include "ui_language.h"

#include "common/number_format.h"
#include "common/ui/long_press.h"
#include "connection/ui/connection_screen.h"
#include "multimeter/readings.h"
#include "scope/ui/scope_actions.h"
#include "settings/theme_manager.h"
#include "settings/ui/settings_dialog.h"

#include "fake_navigator.h"
#include "fake_presenter.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace vesk {
namespace {

QStringList textsOf(const QWidget& w) {
    QStringList out;
    for (auto* l : w.findChildren<QLabel*>())
        out << l->text();
    for (auto* b : w.findChildren<QPushButton*>())
        out << b->text();
    for (auto* e : w.findChildren<QLineEdit*>())
        out << e->placeholderText();
    return out;
}

class UiLanguageTest : public ::testing::Test {
protected:
    // The default locale is the program's number format (runApp sets it); each test leaves it as
    // it found it.
    const QLocale numbers = QLocale();
    void TearDown() override {
        host::removeUiLanguage();
        QLocale::setDefault(numbers);
    }
};

// The first screen a user sees speaks the language installed at start-up: German with the German
// translation (also when it is the user's second language after one without a translation),
// English for a language the program has no translation for, and English for a user who puts
// English first even though German follows.
TEST_F(UiLanguageTest, TheConnectionScreenSpeaksTheUsersLanguageOrEnglish) {
    const QStringList germanTexts{QString::fromUtf8("Vesk-Scope-Gerät auswählen"),
                                  QStringLiteral("Manuelle Verbindung"),
                                  QStringLiteral("Verbinden"),
                                  QStringLiteral("Demomodus"),
                                  QStringLiteral("IP-Adresse eingeben"),
                                  QString::fromUtf8("Suche nach Geräten …")};
    const struct {
        QStringList languages; // as QLocale::uiLanguages() lists them, most wanted first
        const char* installed;
        QStringList expected;
    } cases[] = {
        {{QStringLiteral("de-DE"), QStringLiteral("de")}, "de", germanTexts},
        {{QStringLiteral("fr-FR"), QStringLiteral("de-AT")}, "de", germanTexts},
        {{QStringLiteral("en-GB"), QStringLiteral("de-DE")},
         "",
         {QStringLiteral("Demo Mode"), QStringLiteral("Connect")}},
        {{QStringLiteral("fr-FR"), QStringLiteral("fr")},
         "",
         {QStringLiteral("Select Vesk Scope device"), QStringLiteral("Manual Connection"),
          QStringLiteral("Connect"), QStringLiteral("Demo Mode"),
          QStringLiteral("Enter IP Address"), QStringLiteral("Scanning for devices...")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages.join(QLatin1Char(':')).toStdString());
        test::ManualScheduler clock;
        test::FakeServices services;
        test::FakeContext ctx;
        EXPECT_EQ(host::installUiLanguage(c.languages), QString::fromLatin1(c.installed));
        ConnectionScreen screen(ctx.context);
        // The panel sits in a graphics scene of its own, not among the screen's children.
        const QStringList shown = textsOf(*screen.panel());
        for (const QString& text : c.expected)
            EXPECT_TRUE(shown.contains(text))
                << text.toStdString() << " not in " << shown.join(QLatin1Char('|')).toStdString();
    }
}

// The language of the texts never changes how numbers are written: a German text around a
// number still shows the program's "2.5", and the read-outs keep their decimal point.
TEST_F(UiLanguageTest, NumbersKeepTheProgramsFormatUnderGerman) {
    test::FakeServices services;
    ThemeManager::instance().resetToDefaults();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_EQ(host::installUiLanguage({QStringLiteral("de-DE")}), QStringLiteral("de"));
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));
    EXPECT_EQ(QLocale().toString(2.5), QStringLiteral("2.5"));

    SettingsDialog dialog;
    EXPECT_TRUE(
        textsOf(dialog).contains(QString::fromUtf8("Durchgangsprüfung mit Piepton (< 5.0 \u03A9)")))
        << textsOf(dialog).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(formatFixed(1234.5, 2), QStringLiteral("1234.50"));
    EXPECT_EQ(formatVoltage(10, 3.25).text, QStringLiteral("3.2500"));
    EXPECT_EQ(formatVoltage(1, 1e9).text, QString::fromUtf8("Überlast"));
}

// Under German the tooltips name keys as the help's key list does ("Leertaste", "Strg+S", after
// Qt's own translation is installed), a notice is not the menu command it reports, and single shot
// has one name.
TEST_F(UiLanguageTest, GermanNamesKeysAsHelpDoesAndEachThingOnce) {
    ASSERT_EQ(host::installUiLanguage({QStringLiteral("de-DE")}), QStringLiteral("de"));
    QWidget keysOn;
    ScopeActions actions(&keysOn, [](ScopeAction) {});
    const QString tip = actions.command(ScopeAction::runStop)->toolTip();
    for (const ShortcutRow& row : actions.keyRows())
        if (row.keys == QLatin1String("Space") || row.keys == QLatin1String("Ctrl+S")) {
            const QString shown = QKeySequence(row.keys).toString(QKeySequence::NativeText);
            EXPECT_TRUE(tip.contains(shown)) << tip.toStdString() << " / " << shown.toStdString();
        }
    EXPECT_TRUE(tip.contains(QStringLiteral("Leertaste"))) << tip.toStdString();
    EXPECT_FALSE(tip.contains(QStringLiteral("Space"))) << tip.toStdString();
    // A long press's key too, in the tooltips of the buttons that have one.
    for (ScopeAction held : {ScopeAction::runStop, ScopeAction::advanced, ScopeAction::help}) {
        const QString heldTip = actions.command(held)->toolTip();
        EXPECT_TRUE(heldTip.contains(LongPress::keyName())) << heldTip.toStdString();
        EXPECT_FALSE(heldTip.contains(QStringLiteral("Shift"))) << heldTip.toStdString();
        EXPECT_FALSE(heldTip.contains(QStringLiteral("%"))) << heldTip.toStdString();
    }

    const auto de = [](const char* context, const char* text) {
        return QCoreApplication::translate(context, text);
    };
    EXPECT_NE(de("vesk::ReferenceTraces", "Kept as reference %1"),
              de("vesk::ReferenceTraces", "Keep as reference %1"));
    const QString single = de("vesk::ScopeActions", "Single shot");
    EXPECT_EQ(de("vesk::ScopeControlBar", "single shot"), single);
    EXPECT_TRUE(de("vesk::ScopeActions",
                   "Run / single / stop (%1); single shot (%2); when stopped, hold, right-click or "
                   "press %4 to save CSV (%3)")
                    .startsWith(QStringLiteral("Start / ") + single + QStringLiteral(" / ")));
    EXPECT_FALSE(de("vesk::GestureHelpDialog", "%1 by %2").contains(QStringLiteral("by")));
}

} // namespace
} // namespace vesk
