#include "platform/services.h"
#include "services/qt_preferences.h"
#include "settings/theme_manager.h"

#include "fake_services.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace vesk {
namespace {

// The settings file as earlier versions of the program wrote it, every setting off its default.
// Whatever becomes of the store's code, such a file has to load into the same values, and the
// store has to write the same keys in the same forms.
const QByteArray oldFile = "[General]\n"
                           "bg_color=4278190112\n"
                           "border_color=4286611584\n"
                           "ch1_color=4294901760\n"
                           "ch2_color=16711935\n"
                           "continuity_beep_enabled=false\n"
                           "continuity_beep_pitch_hz=900\n"
                           "continuity_beep_threshold_ohms=120\n"
                           "continuity_beep_volume=0.3\n"
                           "continuity_haptic_enabled=true\n"
                           "cursor_thickness=7.5\n"
                           "grid_color=4279246864\n"
                           "math_color=2164260863\n"
                           "persistence_enabled=true\n"
                           "trace_thickness=4.5\n"
                           "trigger_color=4278255615\n";

class SettingsFileTest : public ::testing::Test {
protected:
    test::FakeServices services;
    QTemporaryDir dir;
    QString path() const { return dir.filePath("vesk_scope.ini"); }
    void SetUp() override {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(oldFile);
        f.close();
        platform::Registry::instance().setPreferences(
            std::make_unique<host::QtPreferences>(path()));
    }
};

TEST_F(SettingsFileTest, AnOldFileLoadsAndRestoringDefaultsWritesTheSameKeysAndForms) {
    ThemeManager store;
    store.init();
    EXPECT_EQ(store.ch1Color().rgba(), 0xFFFF0000u);
    EXPECT_EQ(store.ch2Color().rgba(), 0x00FF00FFu);
    EXPECT_EQ(store.triggerColor().rgba(), 0xFF00FFFFu);
    EXPECT_EQ(store.backgroundColor().rgba(), 0xFF000020u);
    EXPECT_EQ(store.gridColor().rgba(), 0xFF102010u);
    EXPECT_EQ(store.borderColor().rgba(), 0xFF808080u);
    EXPECT_EQ(store.mathColor().rgba(), 0x80FFFFFFu);
    EXPECT_TRUE(store.persistenceEnabled());
    EXPECT_FALSE(store.continuityBeepEnabled());
    EXPECT_EQ(store.continuityBeepThreshold(), 120.0);
    EXPECT_EQ(store.continuityBeepPitch(), 900.0);
    EXPECT_EQ(store.continuityBeepVolume(), 0.3);
    EXPECT_TRUE(store.continuityHapticEnabled());
    EXPECT_EQ(store.traceThickness(), 4.5);
    EXPECT_EQ(store.cursorThickness(), 7.5);

    store.resetToDefaults();
    platform::Registry::instance().setPreferences(nullptr); // closes the file
    QSettings written(path(), QSettings::IniFormat);
    const struct {
        const char* key;
        const char* text;
    } expected[] = {
        {"bg_color", "4279899685"},
        {"border_color", "4282727001"},
        {"ch1_color", "4287985101"},
        {"ch2_color", "4283283116"},
        {"continuity_beep_enabled", "true"},
        {"continuity_beep_pitch_hz", "2500"},
        {"continuity_beep_threshold_ohms", "5"},
        {"continuity_beep_volume", "0.85"},
        {"continuity_haptic_enabled", "false"},
        {"cursor_thickness", "1.5"},
        {"grid_color", "4281148984"},
        {"math_color", "4294940672"},
        {"persistence_enabled", "false"},
        {"trace_thickness", "2"},
        {"trigger_color", "4293227379"},
    };
    QStringList keys;
    for (const auto& e : expected) {
        keys << e.key;
        EXPECT_EQ(written.value(e.key).toString(), e.text) << e.key;
    }
    EXPECT_EQ(written.allKeys(), keys);
}

// Every key of the settings file with its value as text.
std::map<QString, QString> keysIn(const QString& path) {
    QSettings file(path, QSettings::IniFormat);
    std::map<QString, QString> keys;
    for (const QString& key : file.allKeys())
        keys[key] = file.value(key).toString();
    return keys;
}

// Earlier versions wrote the reference slots' flags under camelCase keys beside the settings: the
// store moves them to their current keys once, and leaves every other key as it was.
TEST_F(SettingsFileTest, FormerKeysOfTheReferenceFlagsMoveOnceAndNothingElseChanges) {
    const struct {
        const char* name;
        QByteArray lines;                 // added to the old file
        std::map<QString, QString> moved; // keys that differ afterwards (empty text: gone)
    } cases[] = {
        {"R1 hidden",
         "referenceR1Shown=false\n",
         {{"referenceR1Shown", ""}, {"reference_r1_shown", "false"}}},
        {"both hidden, and the device used last",
         "referenceR1Shown=false\nreferenceR2Shown=false\n"
         "last_connected_device_id=1a2b3c4d\nlast_connected_device_address=10.0.0.2\n",
         {{"referenceR1Shown", ""},
          {"referenceR2Shown", ""},
          {"reference_r1_shown", "false"},
          {"reference_r2_shown", "false"}}},
        {"already moved: the current key wins",
         "referenceR2Shown=false\nreference_r2_shown=true\n",
         {{"referenceR2Shown", ""}}},
        {"nothing to move", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Registry::instance().setPreferences(nullptr);
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(oldFile + c.lines);
        }
        std::map<QString, QString> expected = keysIn(path());
        for (const auto& [key, text] : c.moved)
            if (text.isEmpty())
                expected.erase(key);
            else
                expected[key] = text;
        platform::Registry::instance().setPreferences(
            std::make_unique<host::QtPreferences>(path()));
        ThemeManager store;
        store.init();
        store.init(); // a second start finds nothing more to move
        EXPECT_EQ(store.referenceR1Shown.get(),
                  expected.count("reference_r1_shown") ? std::optional<bool>(false) : std::nullopt);
        // Restore Defaults is about the settings: what the program remembers stays.
        store.resetToDefaults();
        platform::Registry::instance().setPreferences(nullptr); // closes the file
        // The settings' keys hold their defaults (the test above); every other key is compared.
        std::map<QString, QString> after = keysIn(path());
        for (const SettingRow* setting : store.settings()) {
            EXPECT_EQ(after.erase(setting->key()), 1u) << setting->key();
            expected.erase(setting->key());
        }
        EXPECT_EQ(after, expected);
    }
}

} // namespace
} // namespace vesk
