#include "services/qt_preferences.h"

#include "log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vesk::host {
namespace {

class QtPreferencesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("vesk_scope.ini"); }
    void writeFile(const QByteArray& text) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(QtPreferencesTest, ValuesSurviveARestartWithTheirTypes) {
    {
        QtPreferences prefs(path());
        EXPECT_TRUE(prefs.setInt("ch1_color", 4287985101LL));
        EXPECT_TRUE(prefs.setBool("persistence_enabled", true));
        EXPECT_TRUE(prefs.setDouble("continuity_beep_volume", 0.85));
        EXPECT_TRUE(prefs.setString("last_connected_device_id", "1A2B3C4D"));
    }
    QtPreferences reopened(path());
    EXPECT_EQ(reopened.getInt("ch1_color"), 4287985101LL);
    EXPECT_EQ(reopened.getBool("persistence_enabled"), true);
    EXPECT_EQ(reopened.getDouble("continuity_beep_volume"), 0.85);
    EXPECT_EQ(reopened.getString("last_connected_device_id"), QString("1A2B3C4D"));
    EXPECT_FALSE(reopened.contains("bg_color"));
    EXPECT_EQ(reopened.getInt("bg_color"), std::nullopt);
}

TEST_F(QtPreferencesTest, AValueOfAnotherTypeReadsAsNone) {
    writeFile("[General]\nbg_color=purple\npersistence_enabled=maybe\ntrace_thickness=thick\n"
              "grid_color=4.5\ncontinuity_beep_pitch_hz=900\n");
    QtPreferences prefs(path());
    EXPECT_TRUE(prefs.contains("bg_color"));
    EXPECT_EQ(prefs.getInt("bg_color"), std::nullopt);
    EXPECT_EQ(prefs.getBool("persistence_enabled"), std::nullopt);
    EXPECT_EQ(prefs.getDouble("trace_thickness"), std::nullopt);
    EXPECT_EQ(prefs.getInt("grid_color"), std::nullopt);
    EXPECT_EQ(prefs.getDouble("continuity_beep_pitch_hz"), 900.0);
}

TEST_F(QtPreferencesTest, AnUnreadableStoreGivesDefaultsAndFailsWritesWithoutCrashing) {
    // A directory where the settings file should be cannot be read by anybody, root included.
    ASSERT_TRUE(QDir().mkpath(path()));
    test::LogCapture log;
    QtPreferences prefs(path());
    EXPECT_EQ(prefs.getInt("bg_color"), std::nullopt);
    EXPECT_FALSE(log.linesStartingWith("Settings: cannot read").isEmpty());
    EXPECT_FALSE(prefs.setInt("bg_color", 1));
}

TEST_F(QtPreferencesTest, AMalformedFileStillYieldsItsReadableValues) {
    writeFile("[General\nbg_color=4278190335\n\x01\x02=\xff\xfe\n");
    test::LogCapture log;
    QtPreferences prefs(path());
    EXPECT_EQ(prefs.getInt("bg_color"), 4278190335LL);
    EXPECT_TRUE(prefs.setBool("persistence_enabled", true));
    EXPECT_EQ(QtPreferences(path()).getBool("persistence_enabled"), true);
}

} // namespace
} // namespace vesk::host
