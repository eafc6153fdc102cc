#pragma once

// One user setting: its declaration (key in the preferences store, default, the values that can
// work at all, and how the settings dialog offers it) and its current value, observable by the
// screens that draw with it. The settings store declares each of its settings once, as a
// Setting<T> member; loading, writing, resetting and the settings dialog all work from that.

#include "settings/observable.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace vesk {

namespace platform {
class Preferences;
}

// A colour as stored: its unsigned 32-bit ARGB value.
std::int64_t colorToStored(const QColor& color);
// The inverse: each 8-bit component is taken from the integer by shifting and masking.
QColor colorFromStored(std::int64_t stored);

// The numbers a setting can take and still work at all. A stored value outside (or not finite)
// could only break the display or the beep, so it is not loaded; values merely outside the
// dialog's slider are kept.
struct UsableRange {
    double lowest = -std::numeric_limits<double>::infinity();
    double highest = std::numeric_limits<double>::infinity();
    bool excludeLowest = false;

    bool contains(double value) const;
};

// How the settings dialog offers a number: a slider from lowest to highest in steps, and beside
// the label the value times shownScale with `decimals` decimals, followed by `unit`.
struct SliderSteps {
    double lowest = 0;
    double highest = 1;
    double step = 1;
    double shownScale = 1;
    int decimals = 1;
    const char* unit = "";
};

// The labels are the settings dialog's texts (translated in its context, vesk::SettingsDialog).
struct ColorDeclaration {
    const char* key;
    QRgb defaultValue;
    const char* label;
    const char* pickerTitle = nullptr; // the colour picker's title; the label when null
};
struct SwitchDeclaration {
    const char* key;
    bool defaultValue;
    const char* label; // may hold %1: the dialog fills in a number it names
};
struct NumberDeclaration {
    const char* key;
    double defaultValue;
    const char* label;
    UsableRange usable{};
    SliderSteps slider{};
};

namespace detail {
template <class T> struct DeclarationOf;
template <> struct DeclarationOf<QColor> { using type = ColorDeclaration; };
template <> struct DeclarationOf<bool> { using type = SwitchDeclaration; };
template <> struct DeclarationOf<double> { using type = NumberDeclaration; };

// The platform's preferences store, or null (reported) when the program has none.
platform::Preferences* obtainStore();

// The stored form of each kind of value. Reading reports (and ignores) a value of another type
// or an unreadable key; writing obtains the platform's store and reports a failed write, which
// leaves the value in memory.
QColor initialValue(const ColorDeclaration& d);
bool initialValue(const SwitchDeclaration& d);
double initialValue(const NumberDeclaration& d);
std::optional<QColor> readStored(const platform::Preferences& store, const ColorDeclaration& d);
std::optional<bool> readStored(const platform::Preferences& store, const SwitchDeclaration& d);
std::optional<double> readStored(const platform::Preferences& store, const NumberDeclaration& d);
// Whether a stored value can be used; an unusable one is reported.
inline bool usableStored(const ColorDeclaration&, const QColor&) {
    return true;
}
inline bool usableStored(const SwitchDeclaration&, bool) {
    return true;
}
bool usableStored(const NumberDeclaration& d, double value);
void writeStored(const char* key, const QColor& value);
void writeStored(const char* key, bool value);
void writeStored(const char* key, double value);
} // namespace detail

// A setting whatever its type: what loading, resetting and subscribing to all walk.
class SettingRow {
public:
    virtual ~SettingRow() = default;
    virtual const char* key() const = 0;
    virtual ObservableBase& observable() = 0;
    // Reads the stored value; what it gives assigns the value (nothing when none is stored or the
    // stored one is of another type).
    virtual std::function<void()> readStored(const platform::Preferences& store) = 0;
    virtual void resetToDefault() = 0;
};

template <class T> class Setting final : public Observable<T>, public SettingRow {
public:
    using Declaration = typename detail::DeclarationOf<T>::type;

    // Starts at the default and joins the store's table (whose order is that of construction).
    Setting(std::vector<SettingRow*>& table, const Declaration& declaration)
        : Observable<T>(detail::initialValue(declaration)), declaration_(declaration) {
        table.push_back(this);
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    // The current value (reads like the getter it is).
    const T& operator()() const { return this->value(); }
    T defaultValue() const { return detail::initialValue(declaration_); }
    const Declaration& declaration() const { return declaration_; }

    // Notifies listeners at once (when the value changed) and then writes the key, also when the
    // value did not change. The argument is neither checked nor clamped.
    void set(const T& value) {
        Observable<T>::setValue(value);
        detail::writeStored(declaration_.key, value);
    }

    const char* key() const override { return declaration_.key; }
    ObservableBase& observable() override { return *this; }
    std::function<void()> readStored(const platform::Preferences& store) override {
        auto stored = detail::readStored(store, declaration_);
        if (!stored)
            return {};
        return [this, value = *stored] {
            if (detail::usableStored(declaration_, value))
                Observable<T>::setValue(value);
        };
    }
    void resetToDefault() override { set(defaultValue()); }

private:
    using Observable<T>::setValue; // a setting changes only through set(), which also stores it

    const Declaration declaration_;
};

// A value the program remembers between runs without offering it as a setting (whether a
// reference slot is shown, the device used last): declared with the settings, not in the settings
// dialog and left alone by Restore Defaults. It is not held in memory: it is read from the
// platform's preferences store when asked for and written at once. A value that was stored under
// a former key is moved to the current one when the store is loaded.
class RememberedRow {
public:
    virtual ~RememberedRow() = default;
    virtual const char* key() const = 0;
    // Writes the value stored under the former key under the current one (when that holds none),
    // then removes the former key; nothing without a former key.
    virtual void moveFormerKey(platform::Preferences& store) const = 0;
};

template <class T> class Remembered final : public RememberedRow {
public:
    struct Declaration {
        const char* key;
        const char* formerKey = nullptr; // what earlier versions stored it under
    };

    Remembered(std::vector<RememberedRow*>& table, const Declaration& declaration)
        : declaration_(declaration) {
        table.push_back(this);
    }
    Remembered(const Remembered&) = delete;
    Remembered& operator=(const Remembered&) = delete;

    // The stored value; none when nothing is stored, the store is missing or the stored value is
    // of another type (reported).
    std::optional<T> get() const;
    // false (reported) when it could not be written or removed.
    bool set(const T& value) const;
    bool remove() const;

    const char* key() const override { return declaration_.key; }
    void moveFormerKey(platform::Preferences& store) const override;

private:
    const Declaration declaration_;
};

extern template class Remembered<bool>;
extern template class Remembered<double>;
extern template class Remembered<QString>;

} // namespace vesk
