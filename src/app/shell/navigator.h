#pragma once

// How a state or a screen moves the window to another screen without knowing how screens are
// built: it names where to go (a route) and the composition root builds the screen for it.

#include "signal/channel_calibration.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vesk {

class Device;

// The program's home: discovery, the remembered device, the manual address and the demo device.
struct ConnectionRoute {
    bool operator==(const ConnectionRoute&) const = default;
};

// The oscilloscope screen for a device address (the demo address for the simulated device).
struct ScopeRoute {
    QString ipAddress;
    bool operator==(const ScopeRoute&) const = default;
};

// The settings dialog (a dialog over the current screen).
struct SettingsRoute {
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

// The arbitrary-waveform editor for one generator slot (0..3) of a device, starting from the
// opener's cached copy of the slot; onSaved receives the 256 samples after a successful save.
struct ArbitraryEditorRoute {
    int slot = 0;
    std::shared_ptr<Device> device;
    std::optional<std::vector<int>> initialSamples;
    std::function<void(const std::vector<int>&)> onSaved;
    bool operator==(const ArbitraryEditorRoute& other) const {
        return slot == other.slot && device == other.device &&
               initialSamples == other.initialSamples;
    }
};

// The piano for a device, with what its scope preview borrows from
// the oscilloscope screen at the moment it opens; onClosed runs when the piano screen goes away.
struct PianoRoute {
    std::shared_ptr<Device> device;
    int triggerChannel = 1; // 1 = CH1, any other value CH2
    bool isRisingEdge = true;
    double triggerLevelRaw = 2048; // raw counts of the trigger channel
    double triggerPosition = 128;  // samples shown before the trigger point
    bool showCh1 = true;
    bool showCh2 = true;
    // A channel's calibration as it is now: a status sync may replace it while the piano is open.
    std::function<ChannelCalibration(int channel)> calibration{};
    int ch1ScaleIndex = 2; // into the scale tables; 2 is 1 V/div
    int ch2ScaleIndex = 2;
    double ch1Offset = 0; // divisions
    double ch2Offset = 0;
    std::function<void()> onClosed{};
    bool operator==(const PianoRoute& other) const {
        return device == other.device && triggerChannel == other.triggerChannel &&
               isRisingEdge == other.isRisingEdge && triggerLevelRaw == other.triggerLevelRaw &&
               triggerPosition == other.triggerPosition && showCh1 == other.showCh1 &&
               showCh2 == other.showCh2 && ch1ScaleIndex == other.ch1ScaleIndex &&
               ch2ScaleIndex == other.ch2ScaleIndex && ch1Offset == other.ch1Offset &&
               ch2Offset == other.ch2Offset;
    }
};

using Route = std::variant<ConnectionRoute, ScopeRoute, SettingsRoute, DeviceInfoRoute,
                           ArbitraryEditorRoute, PianoRoute>;

class Navigator {
public:
    virtual ~Navigator() = default;

    // Puts the route's screen (or dialog) on top; the current one stays underneath, unchanged,
    // until it closes.
    virtual void open(const Route& route) = 0;
    // Disposes every screen on the stack and makes the route's screen the only one (screens only).
    virtual void replace(const Route& route) = 0;
    // Closes the top screen; the one beneath shows again. Nothing happens on the last screen.
    virtual void back() = 0;
};

} // namespace vesk
