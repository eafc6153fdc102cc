#include "services/qt_preferences.h"

#include "common/debug_log.h"

namespace vesk::host {

namespace {
// Values written in this run come back typed; values read from the INI file come back as text.
bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}
} // namespace

QtPreferences::QtPreferences()
    : settings_(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("vesk"),
                QStringLiteral("vesk_scope")) {
    reportOpenStatus();
}

QtPreferences::QtPreferences(const QString& iniPath) : settings_(iniPath, QSettings::IniFormat) {
    reportOpenStatus();
}

void QtPreferences::reportOpenStatus() {
    switch (settings_.status()) {
    case QSettings::NoError:
        break;
    case QSettings::AccessError:
        debugLog(QStringLiteral("Settings: cannot read %1; using the defaults")
                     .arg(settings_.fileName()));
        break;
    case QSettings::FormatError:
        debugLog(QStringLiteral("Settings: %1 is not a valid settings file; using the defaults")
                     .arg(settings_.fileName()));
        break;
    }
}

std::optional<std::int64_t> QtPreferences::getInt(const QString& key) const {
    const QVariant v = settings_.value(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<std::int64_t>(n) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> QtPreferences::getDouble(const QString& key) const {
    const QVariant v = settings_.value(key);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> QtPreferences::getBool(const QString& key) const {
    const QVariant v = settings_.value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isText(v)) {
        const QString text = v.toString().trimmed().toLower();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<QString> QtPreferences::getString(const QString& key) const {
    const QVariant v = settings_.value(key);
    if (isText(v))
        return v.toString();
    return std::nullopt;
}

bool QtPreferences::write(const QString& key, const QVariant& value) {
    settings_.setValue(key, value);
    settings_.sync();
    // A format error found while loading stays reported, yet writing works; only access fails it.
    return settings_.status() != QSettings::AccessError;
}

bool QtPreferences::setInt(const QString& key, std::int64_t value) {
    return write(key, QVariant::fromValue<qlonglong>(value));
}
bool QtPreferences::setDouble(const QString& key, double value) {
    return write(key, value);
}
bool QtPreferences::setBool(const QString& key, bool value) {
    return write(key, value);
}
bool QtPreferences::setString(const QString& key, const QString& value) {
    return write(key, value);
}

bool QtPreferences::contains(const QString& key) const {
    return settings_.contains(key);
}

bool QtPreferences::remove(const QString& key) {
    settings_.remove(key);
    settings_.sync();
    return settings_.status() != QSettings::AccessError;
}

} // namespace vesk::host
