#include "services/qt_preferences.h"

#include "common/debug_log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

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
    return stored();
}

bool QtPreferences::stored() {
    settings_.sync();
    // A format error found while loading stays reported, yet writing works; only access fails it.
    QString reason;
    if (settings_.status() == QSettings::AccessError)
        reason = failureReason();
    else if (!fileIsWhole())
        reason = QCoreApplication::translate("QtPreferences", "the disk is full");
    else
        return true;
    debugLog(QStringLiteral("Settings: cannot store in %1: %2").arg(settings_.fileName(), reason));
    reportStoreFailure(reason);
    return false;
}

bool QtPreferences::fileIsWhole() const {
    // QSettings writes through QSaveFile, which renames its file into place even when the last
    // buffered bytes did not reach the disk because it took no more, and then answers no error:
    // the store is empty or stops inside a line, while every line it writes ends with a line
    // break.
    if (settings_.allKeys().isEmpty())
        return true;
    QFile file(settings_.fileName());
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0 || !file.seek(file.size() - 1))
        return false;
    return file.read(1) == "\n";
}

QString QtPreferences::failureReason() const {
    // QSettings does not say why; the folder does.
    const QFileInfo info(settings_.fileName());
    const QStorageInfo storage(info.absolutePath());
    if (storage.isValid() && storage.isReady()) {
        if (storage.isReadOnly())
            return QCoreApplication::translate("QtPreferences", "the settings folder is read-only");
        if (storage.bytesAvailable() < std::max(storage.blockSize(), 1))
            return QCoreApplication::translate("QtPreferences", "the disk is full");
    }
    if (!QFileInfo(info.absolutePath()).isWritable() || (info.exists() && !info.isWritable()))
        return QCoreApplication::translate("QtPreferences", "no permission to write %1")
            .arg(info.absoluteFilePath());
    return QCoreApplication::translate("QtPreferences", "%1 could not be written")
        .arg(info.absoluteFilePath());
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
    return stored();
}

} // namespace vesk::host
