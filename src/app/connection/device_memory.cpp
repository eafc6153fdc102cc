/*
 * Takes a device id out of free text and keeps the last one in the preferences store under a
 * single key. Ids are lower-cased both on extraction and on storing, so that two of them can be
 * compared as plain strings. A std::exception from the store ends here: reading then yields no id.
 */
#include "connection/device_memory.h"

#include "common/debug_log.h"
#include "platform/services.h"

#include <QRegularExpression>

namespace vesk {

std::optional<QString> DeviceMemory::extractDeviceId(const std::optional<QString>& text) {
    // Not anchored, so the digits may stand anywhere in the text; static, so the pattern is built
    // only once.
    static const QRegularExpression hexIdPattern(QStringLiteral("[0-9a-fA-F]{8}"));
    if (!text)
        return std::nullopt;
    const auto match = hexIdPattern.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0).toLower();
}

std::optional<QString> DeviceMemory::getLastConnectedDeviceId() {
    try {
        return platform::Registry::instance().preferences().getString(QString::fromLatin1(key));
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("DeviceMemory: %1").arg(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

void DeviceMemory::setLastConnectedDeviceId(const QString& id) {
    // A failed write is not reported to the user: the device is merely not listed first next time.
    try {
        platform::Registry::instance().preferences().setString(QString::fromLatin1(key),
                                                               id.toLower());
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("DeviceMemory: %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace vesk
