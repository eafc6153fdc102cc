#pragma once

// The program's settings store: fifteen observable user settings, each written through to the
// platform's preferences store at once. One instance per process (instance()); the program entry
// calls init() before the first frame so that every screen starts with the stored values.

#include "settings/observable.h"

#include <QColor>

#include <vector>

namespace vesk {

class ThemeManager {
public:
    // Defaults, also the values resetToDefaults() writes.
    static constexpr QRgb defaultCh1Color = 0xFF9575CD;
    static constexpr QRgb defaultCh2Color = 0xFF4DB6AC;
    static constexpr QRgb defaultTriggerColor = 0xFFE57373;
    static constexpr QRgb defaultBackgroundColor = 0xFF1A1625;
    static constexpr QRgb defaultGridColor = 0xFF2D2638;
    static constexpr QRgb defaultBorderColor = 0xFF453A59;
    static constexpr bool defaultPersistenceEnabled = false;
    static constexpr bool defaultContinuityBeepEnabled = true;
    static constexpr double defaultContinuityBeepThreshold = 5.0;
    static constexpr double defaultContinuityBeepPitch = 2500.0;
    static constexpr double minBeepPitch = 20.0;
    static constexpr double maxBeepPitch = 20000.0;
    static constexpr double defaultContinuityBeepVolume = 0.85;
    static constexpr bool defaultContinuityHapticEnabled = false;
    static constexpr double defaultTraceThickness = 2.0;
    static constexpr double defaultCursorThickness = 1.5;
    static constexpr QRgb defaultMathColor = 0xFFFF9800;
    // Above this a line would paint the whole chart over; a stored value beyond it is unusable.
    static constexpr double maxLineThickness = 20.0;

    // Keys in the preferences store.
    static constexpr const char* ch1ColorKey = "ch1_color";
    static constexpr const char* ch2ColorKey = "ch2_color";
    static constexpr const char* triggerColorKey = "trigger_color";
    static constexpr const char* backgroundColorKey = "bg_color";
    static constexpr const char* gridColorKey = "grid_color";
    static constexpr const char* borderColorKey = "border_color";
    static constexpr const char* persistenceKey = "persistence_enabled";
    static constexpr const char* continuityBeepEnabledKey = "continuity_beep_enabled";
    static constexpr const char* continuityBeepThresholdKey = "continuity_beep_threshold_ohms";
    static constexpr const char* continuityBeepPitchKey = "continuity_beep_pitch_hz";
    static constexpr const char* continuityBeepVolumeKey = "continuity_beep_volume";
    static constexpr const char* continuityHapticKey = "continuity_haptic_enabled";
    static constexpr const char* traceThicknessKey = "trace_thickness";
    static constexpr const char* cursorThicknessKey = "cursor_thickness";
    static constexpr const char* mathColorKey = "math_color";

    // The process-wide store, created with all defaults on first use and never destroyed.
    static ThemeManager& instance();

    // A separate store with all defaults. The program uses instance(); tests make their own.
    ThemeManager();
    ThemeManager(const ThemeManager&) = delete;
    ThemeManager& operator=(const ThemeManager&) = delete;

    // Loads every stored setting. A missing key, a value of another type or an unreadable store
    // leaves that setting at its default. Stored numbers are used as they are unless they cannot
    // work at all (not finite, a line thickness of 0 or less or above maxLineThickness, a volume
    // outside 0..1, a pitch outside 20 to 20,000 Hz): those keep the default and log one line.
    void init();

    QColor ch1Color() const { return ch1ColorNotifier.value(); }
    QColor ch2Color() const { return ch2ColorNotifier.value(); }
    QColor triggerColor() const { return triggerColorNotifier.value(); }
    QColor backgroundColor() const { return backgroundColorNotifier.value(); }
    QColor gridColor() const { return gridColorNotifier.value(); }
    QColor borderColor() const { return borderColorNotifier.value(); }
    bool isPersistenceEnabled() const { return persistenceNotifier.value(); }
    bool isContinuityBeepEnabled() const { return continuityBeepEnabledNotifier.value(); }
    double continuityBeepThreshold() const { return continuityBeepThresholdNotifier.value(); }
    double continuityBeepPitch() const { return continuityBeepPitchNotifier.value(); }
    double continuityBeepVolume() const { return continuityBeepVolumeNotifier.value(); }
    bool isContinuityHapticEnabled() const { return continuityHapticNotifier.value(); }
    double traceThickness() const { return traceThicknessNotifier.value(); }
    double cursorThickness() const { return cursorThicknessNotifier.value(); }
    QColor mathColor() const { return mathColorNotifier.value(); }

    // Each setter notifies listeners at once (when the value changed) and then writes the key,
    // also when the value did not change. No setter checks or clamps its argument.
    void setCh1Color(const QColor& color);
    void setCh2Color(const QColor& color);
    void setTriggerColor(const QColor& color);
    void setBackgroundColor(const QColor& color);
    void setGridColor(const QColor& color);
    void setBorderColor(const QColor& color);
    void setPersistenceEnabled(bool enabled);
    void setContinuityBeepEnabled(bool enabled);
    void setContinuityBeepThreshold(double ohms);
    void setContinuityBeepPitch(double hertz);
    void setContinuityBeepVolume(double volume);
    void setContinuityHapticEnabled(bool enabled);
    void setTraceThickness(double pixels);
    void setCursorThickness(double pixels);
    void setMathColor(const QColor& color);

    // Writes every default again, in table order; keys are rewritten, never removed.
    void resetToDefaults();

    // One subscription to every setting (the settings dialog follows them all).
    [[nodiscard]] Subscription subscribeToAll(const std::function<void()>& listener);

    // The table of settings that loading, storing and resetting walk.
    struct Setting;
    static const std::vector<Setting>& settings();

    Observable<QColor> ch1ColorNotifier{QColor::fromRgba(defaultCh1Color)};
    Observable<QColor> ch2ColorNotifier{QColor::fromRgba(defaultCh2Color)};
    Observable<QColor> triggerColorNotifier{QColor::fromRgba(defaultTriggerColor)};
    Observable<QColor> backgroundColorNotifier{QColor::fromRgba(defaultBackgroundColor)};
    Observable<QColor> gridColorNotifier{QColor::fromRgba(defaultGridColor)};
    Observable<QColor> borderColorNotifier{QColor::fromRgba(defaultBorderColor)};
    Observable<bool> persistenceNotifier{defaultPersistenceEnabled};
    Observable<bool> continuityBeepEnabledNotifier{defaultContinuityBeepEnabled};
    Observable<double> continuityBeepThresholdNotifier{defaultContinuityBeepThreshold};
    Observable<double> continuityBeepPitchNotifier{defaultContinuityBeepPitch};
    Observable<double> continuityBeepVolumeNotifier{defaultContinuityBeepVolume};
    Observable<bool> continuityHapticNotifier{defaultContinuityHapticEnabled};
    Observable<double> traceThicknessNotifier{defaultTraceThickness};
    Observable<double> cursorThicknessNotifier{defaultCursorThickness};
    Observable<QColor> mathColorNotifier{QColor::fromRgba(defaultMathColor)};

private:
    // Sets the value (listeners hear of a change at once) and then writes its key.
    template <class T> void store(Observable<T> ThemeManager::*member, const T& value);
};

// A colour as stored: its unsigned 32-bit ARGB value.
std::int64_t colorToStored(const QColor& color);
// The inverse: each 8-bit component is taken from the integer by shifting and masking.
QColor colorFromStored(std::int64_t stored);

} // namespace vesk
