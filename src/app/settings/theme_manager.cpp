/*
 * Keeps the settings in memory as observables and mirrors them to the platform's preferences,
 * driven by one table that ties each key to a member, a default and a range. init() brings stored
 * values in through readKey() and assigns them without writing back. The setters and
 * resetToDefaults() go through store(), which assigns, lets the listeners run and then writes. A
 * std::exception from the preferences is logged and goes no further, so the program carries on
 * with the values in memory.
 */
#include "settings/theme_manager.h"

#include "common/debug_log.h"
#include "platform/services.h"

#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace vesk {

namespace {

// Turns an exception from the registry into a null pointer, on which init() loads nothing and
// writeKey() writes nothing; the settings then live in memory only.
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
        // An empty result for a key that exists means a value of another type; a key that was
        // never written is normal and is not logged.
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

// The three readers give the getters a form that readKey() can take as an argument. Each returns
// an optional, because readKey() takes its own return type from the reader and answers
// std::nullopt after an exception.
std::optional<std::int64_t> readInt(const platform::Preferences& s, const QString& k) {
    return s.getInt(k);
}
std::optional<bool> readBool(const platform::Preferences& s, const QString& k) {
    return s.getBool(k);
}
std::optional<double> readDouble(const platform::Preferences& s, const QString& k) {
    return s.getDouble(k);
}

// Write gets the store and the key and returns whether the value was stored. The store is fetched
// anew for each write.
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

} // namespace

// Every setting once: its key, where its value lives, its default, and for numbers the range of
// values that can be used at all (a stored value outside it is replaced by the default, as it
// could only break the display or the beep; values merely outside a slider's range are kept).
struct ThemeManager::Setting {
    using Member =
        std::variant<Observable<QColor> ThemeManager::*, Observable<bool> ThemeManager::*,
                     Observable<double> ThemeManager::*>;
    const char* key;
    // The alternative held here also decides the stored form: a colour is an integer, a flag a
    // bool and a number a double.
    Member member;
    // Must hold the type that goes with the member (QRgb for a colour), since resetToDefaults()
    // takes it out with std::get, which throws on a mismatch.
    std::variant<QRgb, bool, double> defaultValue;
    // The bounds are checked by init() alone, and only for numbers; without them any finite value
    // is accepted.
    double lowest = -std::numeric_limits<double>::infinity();
    double highest = std::numeric_limits<double>::infinity();
    bool excludeLowest = false;
};

const std::vector<ThemeManager::Setting>& ThemeManager::settings() {
    // Listeners hear of loaded and reset values in this order. Every observable passed to store()
    // needs a row here, as store() uses the row it finds without testing for null.
    static const std::vector<Setting> table{
        {ch1ColorKey, &ThemeManager::ch1ColorNotifier, defaultCh1Color},
        {ch2ColorKey, &ThemeManager::ch2ColorNotifier, defaultCh2Color},
        {triggerColorKey, &ThemeManager::triggerColorNotifier, defaultTriggerColor},
        {backgroundColorKey, &ThemeManager::backgroundColorNotifier, defaultBackgroundColor},
        {gridColorKey, &ThemeManager::gridColorNotifier, defaultGridColor},
        {borderColorKey, &ThemeManager::borderColorNotifier, defaultBorderColor},
        {persistenceKey, &ThemeManager::persistenceNotifier, defaultPersistenceEnabled},
        {continuityBeepEnabledKey, &ThemeManager::continuityBeepEnabledNotifier,
         defaultContinuityBeepEnabled},
        {continuityBeepThresholdKey, &ThemeManager::continuityBeepThresholdNotifier,
         defaultContinuityBeepThreshold},
        // Outside what can be heard the tone is no beep, and a pitch near 0 would make the loop
        // file enormous (a whole period of it is written).
        {continuityBeepPitchKey, &ThemeManager::continuityBeepPitchNotifier,
         defaultContinuityBeepPitch, minBeepPitch, maxBeepPitch},
        {continuityBeepVolumeKey, &ThemeManager::continuityBeepVolumeNotifier,
         defaultContinuityBeepVolume, 0, 1},
        {continuityHapticKey, &ThemeManager::continuityHapticNotifier,
         defaultContinuityHapticEnabled},
        {traceThicknessKey, &ThemeManager::traceThicknessNotifier, defaultTraceThickness, 0,
         maxLineThickness, true},
        {cursorThicknessKey, &ThemeManager::cursorThicknessNotifier, defaultCursorThickness, 0,
         maxLineThickness, true},
        {mathColorKey, &ThemeManager::mathColorNotifier, defaultMathColor},
    };
    return table;
}

namespace {

// Finds a row by comparing member pointers; std::get_if passes over rows of another value type, so
// only pointers of the same type are compared.
template <class T> const ThemeManager::Setting* findSetting(Observable<T> ThemeManager::*member) {
    for (const auto& setting : ThemeManager::settings())
        if (const auto* m = std::get_if<Observable<T> ThemeManager::*>(&setting.member);
            m && *m == member)
            return &setting;
    return nullptr;
}

// With a range of 0 to 20 and the lowest excluded, 0 and 25 are refused while 0.5 and 20 pass; a
// volume of 0 passes because its lowest value is included. The finite test comes first because an
// infinity would otherwise pass an unbounded range.
bool usable(const ThemeManager::Setting& setting, double value) {
    if (!std::isfinite(value) || value > setting.highest)
        return false;
    return setting.excludeLowest ? value > setting.lowest : value >= setting.lowest;
}

} // namespace

// The member pointer serves twice: it selects the observable to assign and then finds the row with
// the key.
template <class T> void ThemeManager::store(Observable<T> ThemeManager::*member, const T& value) {
    (this->*member).setValue(value);
    const Setting* setting = findSetting(member);
    if constexpr (std::is_same_v<T, QColor>) {
        const auto stored = colorToStored(value);
        writeKey(setting->key, [stored](auto& s, const QString& k) { return s.setInt(k, stored); });
    } else if constexpr (std::is_same_v<T, bool>) {
        writeKey(setting->key, [value](auto& s, const QString& k) { return s.setBool(k, value); });
    } else {
        writeKey(setting->key,
                 [value](auto& s, const QString& k) { return s.setDouble(k, value); });
    }
}

// The step through 32 unsigned bits keeps the stored number from being negative: 0xFF9575CD is
// stored as 4287985101.
std::int64_t colorToStored(const QColor& color) {
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(color.rgba()));
}

// Only the low 32 bits count. 0xFF9575CD gives alpha 255, red 149, green 117 and blue 205; QColor
// takes the alpha last.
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

// Reads no preferences: the members start from the defaults in the header until init() or a setter
// runs.
ThemeManager::ThemeManager() = default;

// Assigns with setValue() and not store(), so a refused value stays in the preferences until a
// setter or a reset overwrites it. Listeners already subscribed hear of each value that differs.
void ThemeManager::init() {
    const auto* store = obtainStore();
    if (!store)
        return;
    // Every key is read first, then the values are assigned in table order.
    struct Loaded {
        const Setting* setting;
        // At most one of the three is filled, by the type of the member; if all are empty the
        // setting is left alone.
        std::optional<std::int64_t> color;
        std::optional<bool> flag;
        std::optional<double> number;
    };
    // Because reading is finished before the first listener can run, a listener that writes a
    // setting cannot alter what was read.
    std::vector<Loaded> loaded;
    for (const auto& setting : settings()) {
        Loaded l{&setting, {}, {}, {}};
        if (std::holds_alternative<Observable<QColor> ThemeManager::*>(setting.member))
            l.color = readKey(*store, setting.key, readInt);
        else if (std::holds_alternative<Observable<bool> ThemeManager::*>(setting.member))
            l.flag = readKey(*store, setting.key, readBool);
        else
            l.number = readKey(*store, setting.key, readDouble);
        loaded.push_back(l);
    }
    for (const auto& l : loaded) {
        const Setting& setting = *l.setting;
        if (l.color)
            (this->*std::get<Observable<QColor> ThemeManager::*>(setting.member))
                .setValue(colorFromStored(*l.color));
        if (l.flag)
            (this->*std::get<Observable<bool> ThemeManager::*>(setting.member)).setValue(*l.flag);
        if (l.number) {
            if (!usable(setting, *l.number)) {
                debugLog(
                    QStringLiteral("Settings: \"%1\" holds an unusable value (%2); keeping the "
                                   "default")
                        .arg(QLatin1String(setting.key))
                        .arg(*l.number));
                continue;
            }
            (this->*std::get<Observable<double> ThemeManager::*>(setting.member))
                .setValue(*l.number);
        }
    }
}

void ThemeManager::setCh1Color(const QColor& c) {
    store(&ThemeManager::ch1ColorNotifier, c);
}
void ThemeManager::setCh2Color(const QColor& c) {
    store(&ThemeManager::ch2ColorNotifier, c);
}
void ThemeManager::setTriggerColor(const QColor& c) {
    store(&ThemeManager::triggerColorNotifier, c);
}
void ThemeManager::setBackgroundColor(const QColor& c) {
    store(&ThemeManager::backgroundColorNotifier, c);
}
void ThemeManager::setGridColor(const QColor& c) {
    store(&ThemeManager::gridColorNotifier, c);
}
void ThemeManager::setBorderColor(const QColor& c) {
    store(&ThemeManager::borderColorNotifier, c);
}
void ThemeManager::setPersistenceEnabled(bool on) {
    store(&ThemeManager::persistenceNotifier, on);
}
void ThemeManager::setContinuityBeepEnabled(bool on) {
    store(&ThemeManager::continuityBeepEnabledNotifier, on);
}
void ThemeManager::setContinuityBeepThreshold(double ohms) {
    store(&ThemeManager::continuityBeepThresholdNotifier, ohms);
}
void ThemeManager::setContinuityBeepPitch(double hertz) {
    store(&ThemeManager::continuityBeepPitchNotifier, hertz);
}
void ThemeManager::setContinuityBeepVolume(double volume) {
    store(&ThemeManager::continuityBeepVolumeNotifier, volume);
}
void ThemeManager::setContinuityHapticEnabled(bool on) {
    store(&ThemeManager::continuityHapticNotifier, on);
}
// A thickness of 25 is used and stored as given, but the next init() finds it above
// maxLineThickness and keeps 2.0.
void ThemeManager::setTraceThickness(double pixels) {
    store(&ThemeManager::traceThicknessNotifier, pixels);
}
void ThemeManager::setCursorThickness(double pixels) {
    store(&ThemeManager::cursorThicknessNotifier, pixels);
}
void ThemeManager::setMathColor(const QColor& c) {
    store(&ThemeManager::mathColorNotifier, c);
}

// Each row gets its own copy of the listener, so a reset that changes three settings calls it
// three times. The subscriptions end when the returned object is destroyed.
Subscription ThemeManager::subscribeToAll(const std::function<void()>& listener) {
    Subscription subscription;
    for (const auto& setting : settings())
        std::visit([&](auto member) { (this->*member).addTo(subscription, listener); },
                   setting.member);
    return subscription;
}

// Listeners run only for settings that differ from their default, while every key is written. Each
// row is assigned and written before the next one starts.
void ThemeManager::resetToDefaults() {
    for (const auto& setting : settings()) {
        std::visit(
            [&](auto member) {
                using Value = std::decay_t<decltype((this->*member).value())>;
                // The table holds colours as QRgb, so they need converting; the branch is chosen
                // at compile time because the variant has no QColor to get.
                if constexpr (std::is_same_v<Value, QColor>)
                    store(member, QColor::fromRgba(std::get<QRgb>(setting.defaultValue)));
                else
                    store(member, std::get<Value>(setting.defaultValue));
            },
            setting.member);
    }
}

} // namespace vesk
