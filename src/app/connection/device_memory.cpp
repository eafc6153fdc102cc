#include "connection/device_memory.h"

#include "common/debug_log.h"
#include "platform/services.h"

#include <QRegularExpression>

namespace vesk {

std::optional<QString> DeviceMemory::extractDeviceId(const std::optional<QString>& text) {
    static const QRegularExpression hexIdPattern(QStringLiteral("[0-9a-fA-F]{8}"));
    if (!text)
        return std::nullopt;
    const auto match = hexIdPattern.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0).toLower();
}

std::optional<RememberedDevice> DeviceMemory::getLastConnectedDevice() {
    try {
        const auto& preferences = platform::Registry::instance().preferences();
        const auto id = preferences.getString(QString::fromLatin1(key));
        if (!id)
            return std::nullopt;
        return RememberedDevice{*id, preferences.getString(QString::fromLatin1(addressKey))};
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("DeviceMemory: %1").arg(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

void DeviceMemory::setLastConnectedDevice(const QString& id, const QString& address) {
    // A failed write is not reported to the user: the device is merely not listed first next time.
    // The old address goes first, so that a write that fails half-way never pairs the new id with
    // the old device's address: without an address no announced device is taken for this one.
    try {
        auto& preferences = platform::Registry::instance().preferences();
        preferences.remove(QString::fromLatin1(addressKey));
        if (preferences.setString(QString::fromLatin1(key), id.toLower()))
            preferences.setString(QString::fromLatin1(addressKey), address);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("DeviceMemory: %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace vesk
