#pragma once

// The program's settings store: fifteen observable user settings, each declared once below and
// written through to the platform's preferences store at once, and the values the program
// remembers between runs without offering them as settings. One instance per process
// (instance()); the program entry calls init() before the first frame so that every screen starts
// with the stored values.

#include "settings/observable.h"
#include "settings/setting.h"

#include <QColor>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace vesk {

class ThemeManager {
    // Every setting below, in the order of its declaration: the order of loading and of
    // resetToDefaults(). Declared first, so that it exists when the settings join it.
    std::vector<SettingRow*> table_;
    // Every remembered value below (see Remembered), likewise.
    std::vector<RememberedRow*> remembered_;

public:
    // Above this a line would paint the whole chart over; a stored value beyond it is unusable.
    static constexpr double maxLineThickness = 20.0;

    // The process-wide store, created with all defaults on first use and never destroyed.
    static ThemeManager& instance();

    // A separate store with all defaults. The program uses instance(); tests make their own.
    ThemeManager();
    ThemeManager(const ThemeManager&) = delete;
    ThemeManager& operator=(const ThemeManager&) = delete;

    // Loads every stored setting. A missing key, a value of another type or an unreadable store
    // leaves that setting at its default. Stored numbers are used as they are unless they are
    // outside the setting's usable range: those keep the default and log one line. Remembered
    // values stored under a former key are moved to their current one.
    void init();

    // Writes every default of the settings again, in table order; keys are rewritten, never
    // removed. What the program remembers (the remembered values) is not a setting: it stays.
    void resetToDefaults();

    // One subscription to every setting (the settings dialog follows them all).
    [[nodiscard]] Subscription subscribeToAll(const std::function<void()>& listener);

    const std::vector<SettingRow*>& settings() const { return table_; }
    const std::vector<RememberedRow*>& remembered() const { return remembered_; }

    // The settings. Each is read with its call operator (ch1Color()), changed with set(), which
    // writes through at once, and observed like any Observable.
    Setting<QColor> ch1Color{table_,
                             {.key = "ch1_color",
                              .defaultValue = 0xFF9575CD,
                              .label = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "CH1 Color")}};
    Setting<QColor> ch2Color{table_,
                             {.key = "ch2_color",
                              .defaultValue = 0xFF4DB6AC,
                              .label = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "CH2 Color")}};
    Setting<QColor> triggerColor{
        table_,
        {.key = "trigger_color",
         .defaultValue = 0xFFE57373,
         .label = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Trigger"),
         .pickerTitle = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Trigger Color")}};
    Setting<QColor> backgroundColor{
        table_,
        {.key = "bg_color",
         .defaultValue = 0xFF1A1625,
         .label = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Background"),
         .pickerTitle = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Background Color")}};
    Setting<QColor> gridColor{
        table_,
        {.key = "grid_color",
         .defaultValue = 0xFF2D2638,
         .label = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Grid"),
         .pickerTitle = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Grid Color")}};
    Setting<QColor> borderColor{
        table_,
        {.key = "border_color",
         .defaultValue = 0xFF453A59,
         .label = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Border"),
         .pickerTitle = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Border Color")}};
    Setting<bool> persistenceEnabled{
        table_,
        {.key = "persistence_enabled",
         .defaultValue = false,
         .label = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Digital Phosphor")}};
    Setting<bool> continuityBeepEnabled{
        table_,
        {.key = "continuity_beep_enabled",
         .defaultValue = true,
         .label = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Continuity Beep (< %1 \u03A9)")}};
    Setting<double> continuityBeepThreshold{
        table_,
        {.key = "continuity_beep_threshold_ohms",
         .defaultValue = 5.0,
         .label = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Beep Threshold"),
         .slider = {.lowest = 0.5, .highest = 50, .step = 0.5, .unit = " \u03A9"}}};
    // Outside what can be heard the tone is no beep, and a pitch near 0 would make the loop file
    // enormous (a whole period of it is written).
    Setting<double> continuityBeepPitch{
        table_,
        {.key = "continuity_beep_pitch_hz",
         .defaultValue = 2500.0,
         .label = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Beep Pitch"),
         .usable = {.lowest = 20, .highest = 20000},
         .slider = {.lowest = 500, .highest = 4500, .step = 100, .decimals = 0, .unit = " Hz"}}};
    Setting<double> continuityBeepVolume{
        table_,
        {.key = "continuity_beep_volume",
         .defaultValue = 0.85,
         .label = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Beep Volume"),
         .usable = {.lowest = 0, .highest = 1},
         .slider = {.lowest = 0,
                    .highest = 1,
                    .step = 0.05,
                    .shownScale = 100,
                    .decimals = 0,
                    .unit = "%"}}};
    Setting<bool> continuityHapticEnabled{
        table_,
        {.key = "continuity_haptic_enabled",
         .defaultValue = false,
         .label = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Haptic Feedback")}};
    Setting<double> traceThickness{
        table_,
        {.key = "trace_thickness",
         .defaultValue = 2.0,
         .label = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Trace Thickness"),
         .usable = {.lowest = 0, .highest = maxLineThickness, .excludeLowest = true},
         .slider = {.lowest = 1, .highest = 5, .step = 0.5}}};
    Setting<double> cursorThickness{
        table_,
        {.key = "cursor_thickness",
         .defaultValue = 1.5,
         .label = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Cursor Thickness"),
         .usable = {.lowest = 0, .highest = maxLineThickness, .excludeLowest = true},
         .slider = {.lowest = 0.5, .highest = 5, .step = 0.5}}};
    Setting<QColor> mathColor{
        table_,
        {.key = "math_color",
         .defaultValue = 0xFFFF9800,
         .label = QT_TRANSLATE_NOOP("vesk::SettingsDialog", "Math Trace Color")}};

    // Remembered by the oscilloscope's reference slots R1 and R2: whether each is shown (absent:
    // shown), and the time of its trace at the chart's left edge (absent: its first time).
    Remembered<bool> referenceR1Shown{
        remembered_, {.key = "reference_r1_shown", .formerKey = "referenceR1Shown"}};
    Remembered<bool> referenceR2Shown{
        remembered_, {.key = "reference_r2_shown", .formerKey = "referenceR2Shown"}};
    Remembered<double> referenceR1Start{remembered_, {.key = "reference_r1_start"}};
    Remembered<double> referenceR2Start{remembered_, {.key = "reference_r2_start"}};
    // Remembered by the connection screen: the device used last (a lower-case id) and the address
    // it was reached at (absent in files written before the address was kept).
    Remembered<QString> lastConnectedDeviceId{remembered_, {.key = "last_connected_device_id"}};
    Remembered<QString> lastConnectedDeviceAddress{remembered_,
                                                   {.key = "last_connected_device_address"}};
};

} // namespace vesk
