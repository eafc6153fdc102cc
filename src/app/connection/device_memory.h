#pragma once

#include <QString>

#include <optional>

namespace vesk {

// Remembers which device was used last: its id (8 hexadecimal digits from its DNS-SD name) in the
// preferences store.
struct DeviceMemory {
    static constexpr const char* key = "last_connected_device_id";

    // The first run of 8 hexadecimal digits in the text, lower-cased ("abcdef0123" -> "abcdef01").
    static std::optional<QString> extractDeviceId(const std::optional<QString>& text);
    static std::optional<QString> getLastConnectedDeviceId();
    static void setLastConnectedDeviceId(const QString& id);
};

} // namespace vesk
