#include "settings/app_colors.h"
#include "settings/theme_manager.h"

#include "fake_services.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace vesk {
namespace {

const QStringList allKeysInOrder = {"ch1_color",
                                    "ch2_color",
                                    "trigger_color",
                                    "bg_color",
                                    "grid_color",
                                    "border_color",
                                    "persistence_enabled",
                                    "continuity_beep_enabled",
                                    "continuity_beep_threshold_ohms",
                                    "continuity_beep_pitch_hz",
                                    "continuity_beep_volume",
                                    "continuity_haptic_enabled",
                                    "trace_thickness",
                                    "cursor_thickness",
                                    "math_color"};

class ThemeManagerTest : public ::testing::Test {
protected:
    test::FakeServices services;
    ThemeManager theme;
};

TEST_F(ThemeManagerTest, EmptyStoreGivesDefaultsAndWritesNothing) {
    theme.init();
    EXPECT_EQ(theme.ch1Color().rgba(), 0xFF9575CDu);
    EXPECT_EQ(theme.ch2Color().rgba(), 0xFF4DB6ACu);
    EXPECT_EQ(theme.triggerColor().rgba(), 0xFFE57373u);
    EXPECT_EQ(theme.backgroundColor().rgba(), 0xFF1A1625u);
    EXPECT_EQ(theme.gridColor().rgba(), 0xFF2D2638u);
    EXPECT_EQ(theme.borderColor().rgba(), 0xFF453A59u);
    EXPECT_FALSE(theme.persistenceEnabled());
    EXPECT_TRUE(theme.continuityBeepEnabled());
    EXPECT_EQ(theme.continuityBeepThreshold(), 5.0);
    EXPECT_EQ(theme.continuityBeepPitch(), 2500.0);
    EXPECT_EQ(theme.continuityBeepVolume(), 0.85);
    EXPECT_FALSE(theme.continuityHapticEnabled());
    EXPECT_EQ(theme.traceThickness(), 2.0);
    EXPECT_EQ(theme.cursorThickness(), 1.5);
    EXPECT_EQ(theme.mathColor().rgba(), 0xFFFF9800u);
    EXPECT_TRUE(services.preferences.values.isEmpty());
}

TEST_F(ThemeManagerTest, LoadsStoredValuesAsTheyAreWithoutClampingUsableOnes) {
    auto& v = services.preferences.values;
    v["math_color"] = QVariant::fromValue<qlonglong>(4294940672LL); // 0xFFFF9800
    v["ch1_color"] = QVariant::fromValue<qlonglong>(0x00123456LL);  // alpha 0
    v["bg_color"] = QVariant::fromValue<qlonglong>(0xFF102030LL);
    v["continuity_beep_threshold_ohms"] = 120.0;
    v["trace_thickness"] = 15.0;             // beyond the slider, still a line
    v["continuity_beep_pitch_hz"] = 20000.0; // the highest usable pitch
    v["persistence_enabled"] = true;
    theme.init();
    EXPECT_EQ(theme.mathColor(), QColor(0xFF, 0x98, 0x00, 0xFF));
    EXPECT_EQ(theme.ch1Color().alpha(), 0);
    EXPECT_EQ(theme.ch1Color().red(), 0x12);
    EXPECT_EQ(theme.ch1Color().blue(), 0x56);
    EXPECT_EQ(theme.backgroundColor().rgba(), 0xFF102030u);
    EXPECT_EQ(theme.continuityBeepThreshold(), 120.0);
    EXPECT_EQ(theme.traceThickness(), 15.0);
    EXPECT_EQ(theme.continuityBeepPitch(), 20000.0);
    EXPECT_TRUE(theme.persistenceEnabled());
}

// Numbers that cannot work at all (one would paint the whole chart in one colour and nothing in
// the program could undo it) keep the default, each with one line in the log.
TEST_F(ThemeManagerTest, UnusableStoredNumbersKeepTheirDefaults) {
    const struct {
        const char* key;
        double stored;
    } cases[] = {
        {"trace_thickness", 1e9},
        {"trace_thickness", 0},
        {"cursor_thickness", -1},
        {"cursor_thickness", 20.5},
        {"continuity_beep_volume", 1.01},
        {"continuity_beep_volume", -0.1},
        {"continuity_beep_pitch_hz", 0},
        {"continuity_beep_pitch_hz", 0.001},
        {"continuity_beep_pitch_hz", 19.9},
        {"continuity_beep_pitch_hz", 20001},
        {"continuity_beep_threshold_ohms", std::numeric_limits<double>::quiet_NaN()},
        {"continuity_beep_pitch_hz", std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases) {
        test::FakeServices fresh;
        test::LogCapture log;
        fresh.preferences.values[c.key] = c.stored;
        ThemeManager store;
        store.init();
        EXPECT_EQ(store.traceThickness(), 2.0) << c.key;
        EXPECT_EQ(store.cursorThickness(), 1.5) << c.key;
        EXPECT_EQ(store.continuityBeepVolume(), 0.85) << c.key;
        EXPECT_EQ(store.continuityBeepPitch(), 2500.0) << c.key;
        EXPECT_EQ(store.continuityBeepThreshold(), 5.0) << c.key;
        EXPECT_EQ(log.linesStartingWith("Settings: ").size(), 1) << c.key << " " << c.stored;
    }
}

TEST_F(ThemeManagerTest, ValueOfAnotherTypeKeepsTheDefaultAndIsReported) {
    test::LogCapture log;
    services.preferences.values["grid_color"] = QStringLiteral("purple");
    services.preferences.values["continuity_beep_volume"] = true;
    services.preferences.values["cursor_thickness"] = 3.0;
    theme.init();
    EXPECT_EQ(theme.gridColor().rgba(), 0xFF2D2638u);
    EXPECT_EQ(theme.continuityBeepVolume(), 0.85);
    EXPECT_EQ(theme.cursorThickness(), 3.0);
    EXPECT_EQ(log.linesStartingWith("Settings: ").size(), 2);
}

TEST_F(ThemeManagerTest, SetterNotifiesOnlyOnChangeButAlwaysWrites) {
    int calls = 0;
    auto sub = theme.traceThickness.subscribe([&] { ++calls; });
    theme.traceThickness.set(2.0); // the default
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(services.preferences.writes.size(), 1u);
    EXPECT_EQ(services.preferences.values["trace_thickness"].toDouble(), 2.0);

    theme.traceThickness.set(3.5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(services.preferences.values["trace_thickness"].toDouble(), 3.5);

    // Colours compare by components, so the same colour made another way is no change.
    int colorCalls = 0;
    auto colorSub = theme.ch2Color.subscribe([&] { ++colorCalls; });
    theme.ch2Color.set(QColor::fromRgbF(0x4D / 255.f, 0xB6 / 255.f, 0xAC / 255.f).toHsv());
    EXPECT_EQ(colorCalls, 0);
    EXPECT_EQ(services.preferences.values["ch2_color"].toLongLong(), 4283283116LL);
    theme.ch1Color.set(QColor::fromRgba(0xFF9575CD));
    EXPECT_EQ(services.preferences.values["ch1_color"].toLongLong(), 4287985101LL);
}

TEST_F(ThemeManagerTest, ListenersRunInOrderAndStopWhenUnsubscribed) {
    QStringList order;
    auto first = theme.persistenceEnabled.subscribe([&] { order << "first"; });
    auto second = theme.persistenceEnabled.subscribe([&] { order << "second"; });
    theme.persistenceEnabled.set(true);
    EXPECT_EQ(order, QStringList({"first", "second"}));
    first.reset();
    theme.persistenceEnabled.set(false);
    EXPECT_EQ(order, QStringList({"first", "second", "second"}));
}

TEST_F(ThemeManagerTest, MergedSubscriptionHearsEveryValue) {
    int calls = 0;
    auto sub = subscribeAll({&theme.ch1Color, &theme.gridColor, &theme.persistenceEnabled},
                            [&] { ++calls; });
    theme.ch1Color.set(Qt::red);
    theme.gridColor.set(Qt::blue);
    theme.persistenceEnabled.set(true);
    theme.ch2Color.set(Qt::green); // not subscribed
    EXPECT_EQ(calls, 3);
    sub.reset();
    theme.gridColor.set(Qt::white);
    EXPECT_EQ(calls, 3);
}

// A screen's subscription may outlive a store: the listener (and what it captured) goes with the
// store, and ending the subscription afterwards touches nothing.
TEST_F(ThemeManagerTest, SubscriptionMayOutliveTheStore) {
    Subscription sub;
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    {
        ThemeManager shortLived;
        sub = shortLived.mathColor.subscribe([captured] { ++*captured; });
        captured.reset();
        shortLived.mathColor.set(Qt::red);
        EXPECT_EQ(*watch.lock(), 1);
    }
    EXPECT_TRUE(watch.expired());
    sub.reset();
}

TEST_F(ThemeManagerTest, ResetWritesEveryKeyInOrderAndNotifiesOnlyChanges) {
    theme.persistenceEnabled.set(true);
    theme.continuityBeepPitch.set(900.0);
    services.preferences.writes.clear();

    QStringList changed;
    auto s1 = theme.persistenceEnabled.subscribe([&] { changed << "persistence"; });
    auto s2 = theme.continuityBeepPitch.subscribe([&] { changed << "pitch"; });
    auto s3 = theme.ch1Color.subscribe([&] { changed << "ch1"; });
    theme.resetToDefaults();

    EXPECT_EQ(QStringList(services.preferences.writes.begin(), services.preferences.writes.end()),
              allKeysInOrder);
    EXPECT_EQ(changed, QStringList({"persistence", "pitch"}));
    EXPECT_EQ(services.preferences.values["persistence_enabled"], QVariant(false));
    EXPECT_EQ(services.preferences.values["math_color"].toLongLong(), 4294940672LL);
    EXPECT_EQ(services.preferences.values.size(), 15);
}

TEST_F(ThemeManagerTest, FailedWriteKeepsTheNewValueInMemory) {
    services.preferences.failWrites = true;
    test::LogCapture log;
    theme.cursorThickness.set(4.0);
    EXPECT_EQ(theme.cursorThickness(), 4.0);
    EXPECT_EQ(log.lines(), QStringList{"Settings: could not store \"cursor_thickness\""});
}

TEST_F(ThemeManagerTest, AppColorsReadTheProcessStore) {
    auto& store = ThemeManager::instance();
    const QColor before = store.triggerColor();
    store.triggerColor.set(QColor(1, 2, 3));
    EXPECT_EQ(AppColors::triggerLineColor(), store.triggerColor());
    EXPECT_EQ(AppColors::triggerLineColor(), QColor(1, 2, 3));
    store.triggerColor.set(before);
    EXPECT_EQ(AppColors::backgroundColor(), store.backgroundColor());
}

} // namespace
} // namespace vesk
