#pragma once

#include <QString>

#include <optional>

namespace vesk {

// The device used last as the preferences store remembers it: its id and the address the program
// reached it at. Any device on the network may announce any id, so the id alone does not say that
// an announced device is the one used last; the id at that same address does.
struct RememberedDevice {
    QString id;
    std::optional<QString> address; // none in settings written before the address was kept
};

// Remembers which device was used last: its id (8 hexadecimal digits from its DNS-SD name) and the
// address it answered at, remembered by the settings store.
struct DeviceMemory {

    // The first run of 8 hexadecimal digits in the text, lower-cased ("abcdef0123" -> "abcdef01").
    static std::optional<QString> extractDeviceId(const std::optional<QString>& text);
    static std::optional<RememberedDevice> getLastConnectedDevice();
    // Stores the id lower-cased, and the address it was reached at beside it.
    static void setLastConnectedDevice(const QString& id, const QString& address);
};

} // namespace vesk
