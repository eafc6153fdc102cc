#include "settings/setting.h"

#include "common/debug_log.h"
#include "platform/services.h"

#include <cmath>
#include <exception>

namespace vesk {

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

bool UsableRange::contains(double value) const {
    if (!std::isfinite(value) || value > highest)
        return false;
    return excludeLowest ? value > lowest : value >= lowest;
}

namespace detail {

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

// Answers whether the write was done; a failed one leaves the new value in memory and is only
// logged.
template <class Write> bool writeKey(const char* key, Write write) {
    auto* store = obtainStore();
    if (!store)
        return false;
    try {
        if (write(*store, QString::fromLatin1(key)))
            return true;
        debugLog(QStringLiteral("Settings: could not store \"%1\"").arg(QLatin1String(key)));
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Settings: could not store \"%1\": %2")
                     .arg(QLatin1String(key), QString::fromUtf8(e.what())));
    }
    return false;
}

QColor initialValue(const ColorDeclaration& d) {
    return QColor::fromRgba(d.defaultValue);
}
bool initialValue(const SwitchDeclaration& d) {
    return d.defaultValue;
}
double initialValue(const NumberDeclaration& d) {
    return d.defaultValue;
}

std::optional<QColor> readStored(const platform::Preferences& store, const ColorDeclaration& d) {
    const auto stored =
        readKey(store, d.key, [](const auto& s, const QString& k) { return s.getInt(k); });
    return stored ? std::optional<QColor>(colorFromStored(*stored)) : std::nullopt;
}
std::optional<bool> readStored(const platform::Preferences& store, const SwitchDeclaration& d) {
    return readKey(store, d.key, [](const auto& s, const QString& k) { return s.getBool(k); });
}
std::optional<double> readStored(const platform::Preferences& store, const NumberDeclaration& d) {
    return readKey(store, d.key, [](const auto& s, const QString& k) { return s.getDouble(k); });
}

bool usableStored(const NumberDeclaration& d, double value) {
    if (d.usable.contains(value))
        return true;
    debugLog(QStringLiteral("Settings: \"%1\" holds an unusable value (%2); keeping the default")
                 .arg(QLatin1String(d.key))
                 .arg(value));
    return false;
}

void writeStored(const char* key, const QColor& value) {
    const auto stored = colorToStored(value);
    writeKey(key, [stored](auto& s, const QString& k) { return s.setInt(k, stored); });
}
void writeStored(const char* key, bool value) {
    writeKey(key, [value](auto& s, const QString& k) { return s.setBool(k, value); });
}
void writeStored(const char* key, double value) {
    writeKey(key, [value](auto& s, const QString& k) { return s.setDouble(k, value); });
}

} // namespace detail

namespace {

std::optional<bool> readAs(const platform::Preferences& s, const QString& k, bool*) {
    return s.getBool(k);
}
std::optional<double> readAs(const platform::Preferences& s, const QString& k, double*) {
    return s.getDouble(k);
}
std::optional<QString> readAs(const platform::Preferences& s, const QString& k, QString*) {
    return s.getString(k);
}
bool writeAs(platform::Preferences& s, const QString& k, bool value) {
    return s.setBool(k, value);
}
bool writeAs(platform::Preferences& s, const QString& k, double value) {
    return s.setDouble(k, value);
}
bool writeAs(platform::Preferences& s, const QString& k, const QString& value) {
    return s.setString(k, value);
}

template <class T>
std::optional<T> readRemembered(const platform::Preferences& store, const char* key) {
    return detail::readKey(store, key, [](const auto& s, const QString& k) {
        return readAs(s, k, static_cast<T*>(nullptr));
    });
}

} // namespace

template <class T> std::optional<T> Remembered<T>::get() const {
    const auto* store = detail::obtainStore();
    return store ? readRemembered<T>(*store, declaration_.key) : std::nullopt;
}

template <class T> bool Remembered<T>::set(const T& value) const {
    return detail::writeKey(declaration_.key,
                            [&value](auto& s, const QString& k) { return writeAs(s, k, value); });
}

template <class T> bool Remembered<T>::remove() const {
    return detail::writeKey(
        declaration_.key, [](auto& s, const QString& k) { return !s.contains(k) || s.remove(k); });
}

template <class T> void Remembered<T>::moveFormerKey(platform::Preferences& store) const {
    if (!declaration_.formerKey)
        return;
    const QString former = QString::fromLatin1(declaration_.formerKey);
    try {
        if (!store.contains(former))
            return;
        // The former key goes only once the value is safe under the current one.
        if (!store.contains(QString::fromLatin1(declaration_.key))) {
            const std::optional<T> value = readRemembered<T>(store, declaration_.formerKey);
            if (!value || !writeAs(store, QString::fromLatin1(declaration_.key), *value)) {
                debugLog(QStringLiteral("Settings: \"%1\" not moved to \"%2\"")
                             .arg(former, QLatin1String(declaration_.key)));
                return;
            }
        }
        if (!store.remove(former))
            debugLog(QStringLiteral("Settings: could not remove \"%1\"").arg(former));
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Settings: \"%1\" not moved: %2")
                     .arg(former, QString::fromUtf8(e.what())));
    }
}

template class Remembered<bool>;
template class Remembered<double>;
template class Remembered<QString>;

} // namespace vesk
