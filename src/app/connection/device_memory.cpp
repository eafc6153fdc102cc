#include "connection/device_memory.h"

#include "settings/theme_manager.h"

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

std::optional<RememberedDevice> DeviceMemory::getLastConnectedDevice() {
    const auto& store = ThemeManager::instance();
    const auto id = store.lastConnectedDeviceId.get();
    if (!id)
        return std::nullopt;
    return RememberedDevice{*id, store.lastConnectedDeviceAddress.get()};
}

void DeviceMemory::setLastConnectedDevice(const QString& id, const QString& address) {
    // A failed write is not reported to the user: the device is merely not listed first next time.
    // The old address goes first, so that a write that fails half-way never pairs the new id with
    // the old device's address: without an address no announced device is taken for this one.
    const auto& store = ThemeManager::instance();
    store.lastConnectedDeviceAddress.remove();
    if (store.lastConnectedDeviceId.set(id.toLower()))
        store.lastConnectedDeviceAddress.set(address);
}

} // namespace vesk
