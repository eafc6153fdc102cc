#include "settings/theme_manager.h"

#include "common/debug_log.h"
#include "platform/services.h"

#include <exception>
#include <optional>

namespace vesk {

namespace {

platform::Preferences* obtainStore() {
    try {
        return &platform::Registry::instance().preferences();
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Settings: preferences store unavailable: %1")
                     .arg(QString::fromUtf8(e.what())));
        return nullptr;
    }
}

// Reads one key with the reader of its type. A value of another type is reported and ignored, so
// that the setting keeps its default instead of stopping the program.
template <class Reader>
auto readKey(const platform::Preferences& store, const char* key, Reader reader)
    -> decltype(reader(store, QString())) {
    const QString name = QString::fromLatin1(key);
    try {
        auto value = reader(store, name);
        if (!value && store.contains(name))
            debugLog(QStringLiteral("Settings: \"%1\" holds a value of another type; keeping the "
                                    "default")
                         .arg(name));
        return value;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Settings: cannot read \"%1\": %2")
                     .arg(name, QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

std::optional<std::int64_t> readInt(const platform::Preferences& s, const QString& k) {
    return s.getInt(k);
}
std::optional<bool> readBool(const platform::Preferences& s, const QString& k) {
    return s.getBool(k);
}
std::optional<double> readDouble(const platform::Preferences& s, const QString& k) {
    return s.getDouble(k);
}

template <class Write> void writeKey(const char* key, Write write) {
    auto* store = obtainStore();
    if (!store)
        return;
    // A failed write leaves the new value in memory; it is only logged.
    try {
        if (!write(*store, QString::fromLatin1(key)))
            debugLog(QStringLiteral("Settings: could not store \"%1\"").arg(QLatin1String(key)));
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Settings: could not store \"%1\": %2")
                     .arg(QLatin1String(key), QString::fromUtf8(e.what())));
    }
}

void storeColor(Observable<QColor>& value, const char* key, const QColor& color) {
    value.setValue(color);
    const auto stored = colorToStored(color);
    writeKey(key, [stored](auto& s, const QString& k) { return s.setInt(k, stored); });
}
void storeBool(Observable<bool>& value, const char* key, bool flag) {
    value.setValue(flag);
    writeKey(key, [flag](auto& s, const QString& k) { return s.setBool(k, flag); });
}
void storeDouble(Observable<double>& value, const char* key, double number) {
    value.setValue(number);
    writeKey(key, [number](auto& s, const QString& k) { return s.setDouble(k, number); });
}

} // namespace

std::int64_t colorToStored(const QColor& color) {
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(color.rgba()));
}

QColor colorFromStored(std::int64_t stored) {
    const auto argb = static_cast<std::uint64_t>(stored);
    const int a = static_cast<int>((argb >> 24) & 0xFF);
    const int r = static_cast<int>((argb >> 16) & 0xFF);
    const int g = static_cast<int>((argb >> 8) & 0xFF);
    const int b = static_cast<int>(argb & 0xFF);
    return QColor(r, g, b, a);
}

ThemeManager& ThemeManager::instance() {
    static auto* manager = new ThemeManager(); // never destroyed: screens may read it until exit
    return *manager;
}

ThemeManager::ThemeManager() = default;

void ThemeManager::init() {
    const auto* store = obtainStore();
    if (!store)
        return;
    const auto& s = *store;
    // All keys are read first, then assigned in the same order.
    const auto ch1 = readKey(s, ch1ColorKey, readInt);
    const auto ch2 = readKey(s, ch2ColorKey, readInt);
    const auto trigger = readKey(s, triggerColorKey, readInt);
    const auto background = readKey(s, backgroundColorKey, readInt);
    const auto grid = readKey(s, gridColorKey, readInt);
    const auto border = readKey(s, borderColorKey, readInt);
    const auto persistence = readKey(s, persistenceKey, readBool);
    const auto beepEnabled = readKey(s, continuityBeepEnabledKey, readBool);
    const auto threshold = readKey(s, continuityBeepThresholdKey, readDouble);
    const auto pitch = readKey(s, continuityBeepPitchKey, readDouble);
    const auto volume = readKey(s, continuityBeepVolumeKey, readDouble);
    const auto haptic = readKey(s, continuityHapticKey, readBool);
    const auto trace = readKey(s, traceThicknessKey, readDouble);
    const auto cursor = readKey(s, cursorThicknessKey, readDouble);
    const auto math = readKey(s, mathColorKey, readInt);

    auto assignColor = [](Observable<QColor>& v, const std::optional<std::int64_t>& stored) {
        if (stored)
            v.setValue(colorFromStored(*stored));
    };
    auto assign = [](auto& v, const auto& stored) {
        if (stored)
            v.setValue(*stored);
    };
    assignColor(ch1ColorNotifier, ch1);
    assignColor(ch2ColorNotifier, ch2);
    assignColor(triggerColorNotifier, trigger);
    assignColor(backgroundColorNotifier, background);
    assignColor(gridColorNotifier, grid);
    assignColor(borderColorNotifier, border);
    assign(persistenceNotifier, persistence);
    assign(continuityBeepEnabledNotifier, beepEnabled);
    assign(continuityBeepThresholdNotifier, threshold);
    assign(continuityBeepPitchNotifier, pitch);
    assign(continuityBeepVolumeNotifier, volume);
    assign(continuityHapticNotifier, haptic);
    assign(traceThicknessNotifier, trace);
    assign(cursorThicknessNotifier, cursor);
    assignColor(mathColorNotifier, math);
}

void ThemeManager::setCh1Color(const QColor& c) {
    storeColor(ch1ColorNotifier, ch1ColorKey, c);
}
void ThemeManager::setCh2Color(const QColor& c) {
    storeColor(ch2ColorNotifier, ch2ColorKey, c);
}
void ThemeManager::setTriggerColor(const QColor& c) {
    storeColor(triggerColorNotifier, triggerColorKey, c);
}
void ThemeManager::setBackgroundColor(const QColor& c) {
    storeColor(backgroundColorNotifier, backgroundColorKey, c);
}
void ThemeManager::setGridColor(const QColor& c) {
    storeColor(gridColorNotifier, gridColorKey, c);
}
void ThemeManager::setBorderColor(const QColor& c) {
    storeColor(borderColorNotifier, borderColorKey, c);
}
void ThemeManager::setPersistenceEnabled(bool on) {
    storeBool(persistenceNotifier, persistenceKey, on);
}
void ThemeManager::setContinuityBeepEnabled(bool on) {
    storeBool(continuityBeepEnabledNotifier, continuityBeepEnabledKey, on);
}
void ThemeManager::setContinuityBeepThreshold(double ohms) {
    storeDouble(continuityBeepThresholdNotifier, continuityBeepThresholdKey, ohms);
}
void ThemeManager::setContinuityBeepPitch(double hertz) {
    storeDouble(continuityBeepPitchNotifier, continuityBeepPitchKey, hertz);
}
void ThemeManager::setContinuityBeepVolume(double volume) {
    storeDouble(continuityBeepVolumeNotifier, continuityBeepVolumeKey, volume);
}
void ThemeManager::setContinuityHapticEnabled(bool on) {
    storeBool(continuityHapticNotifier, continuityHapticKey, on);
}
void ThemeManager::setTraceThickness(double pixels) {
    storeDouble(traceThicknessNotifier, traceThicknessKey, pixels);
}
void ThemeManager::setCursorThickness(double pixels) {
    storeDouble(cursorThicknessNotifier, cursorThicknessKey, pixels);
}
void ThemeManager::setMathColor(const QColor& c) {
    storeColor(mathColorNotifier, mathColorKey, c);
}

void ThemeManager::resetToDefaults() {
    setCh1Color(QColor::fromRgba(defaultCh1Color));
    setCh2Color(QColor::fromRgba(defaultCh2Color));
    setTriggerColor(QColor::fromRgba(defaultTriggerColor));
    setBackgroundColor(QColor::fromRgba(defaultBackgroundColor));
    setGridColor(QColor::fromRgba(defaultGridColor));
    setBorderColor(QColor::fromRgba(defaultBorderColor));
    setPersistenceEnabled(defaultPersistenceEnabled);
    setContinuityBeepEnabled(defaultContinuityBeepEnabled);
    setContinuityBeepThreshold(defaultContinuityBeepThreshold);
    setContinuityBeepPitch(defaultContinuityBeepPitch);
    setContinuityBeepVolume(defaultContinuityBeepVolume);
    setContinuityHapticEnabled(defaultContinuityHapticEnabled);
    setTraceThickness(defaultTraceThickness);
    setCursorThickness(defaultCursorThickness);
    setMathColor(QColor::fromRgba(defaultMathColor));
}

} // namespace vesk
