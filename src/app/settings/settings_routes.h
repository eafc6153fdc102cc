#pragma once

#include "shell/route.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vesk {

// The settings dialog.
struct SettingsRoute {
    static constexpr RouteKind kind = RouteKind::dialog;
    bool operator==(const SettingsRoute&) const = default;
};

// One line of the help dialog's keyboard table: the keys in QKeySequence's portable text form
// ("Ctrl+Shift+S") and what they do.
struct ShortcutRow {
    QString keys;
    QString what;
    bool operator==(const ShortcutRow&) const = default;
};

// The help and device-information dialog: the device's status record (none when it could not be
// read), the program's version, the opening screen's keys, and what its four buttons do.
struct DeviceInfoRoute {
    static constexpr RouteKind kind = RouteKind::dialog;
    std::optional<QJsonObject> deviceStatus;
    std::optional<QString> appVersion;
    std::vector<ShortcutRow> shortcuts;
    std::function<void()> onPrivacyPolicy;
    std::function<void()> onOpenSettings;
    std::function<void()> onDisconnect;
    std::function<void()> onRecalibrate;
    // Two such routes lead to the same dialog when they show the same things.
    bool operator==(const DeviceInfoRoute& other) const {
        return deviceStatus == other.deviceStatus && appVersion == other.appVersion &&
               shortcuts == other.shortcuts;
    }
};

} // namespace vesk
