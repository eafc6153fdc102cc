#pragma once

#include "device/device.h"
#include "platform/services.h"
#include "shell/screen_context.h"

#include "connection/device_memory.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace vesk {

using DiscoveredDevice = platform::DiscoveredService;

// The connection screen's state: DNS-SD discovery of devices, the remembered device, the manual
// address and the connection test. The view draws it and forwards the user's actions; a device
// that answered (or the demo device) is announced by connected(), and whoever hosts the screen
// replaces it by that device's oscilloscope screen. The connection test asks the device that
// `devices` gives for the address.
class ConnectionScreenState : public QObject {
    Q_OBJECT
public:
    static constexpr const char* serviceType = "_http._tcp";
    static constexpr int discoveryDelayMs = 500;
    static constexpr int statusTimeLimitMs = 3000;
    // The multicast-DNS name a new device answers to, offered in the address field.
    static constexpr const char* defaultHostName = "vesk-5c0e.local";
    // The list shows this many devices; the others are counted in one line. A flood of
    // announcements (hundreds of devices, real or not) must not bury the window in entries.
    static constexpr int maxListedDevices = 64;
    // What a DNS label (an instance name) and a whole host name can hold: longer ones are no
    // announcement of a device, and are cut before they are kept.
    static constexpr qsizetype maxInstanceNameLength = 63;
    static constexpr qsizetype maxHostNameLength = 255;

    explicit ConnectionScreenState(const ScreenContext& context,
                                   DeviceFactory devices = networkDevice,
                                   QObject* parent = nullptr);
    ~ConnectionScreenState() override;

    // Starts discovery and loads the remembered device (the screen opened).
    void open();
    // Stops discovery; later completions leave the state alone (the screen closed).
    void close();
    bool isOpen() const { return open_; }

    QCoro::Task<> startDiscovery(); // also "Rescan"
    void stopDiscovery();
    QCoro::Task<> connectTo(std::optional<QString> deviceId, std::optional<QString> address);
    // "Demo Mode": no request; discovery stops and the demo device opens.
    void enterDemoMode();

    // Every device found since the last (re)scan, one per first address, in discovery order; each
    // keeps only its first address (the only one ever used).
    const std::vector<DiscoveredDevice>& discoveredServices() const { return discovered_; }
    // What the list shows: the remembered device first, then the others in discovery order, at
    // most maxListedDevices in all.
    std::vector<DiscoveredDevice> sortedDiscoveredServices() const;
    // Found devices the list leaves out.
    int unlistedDeviceCount() const;
    // The remembered device: its id at the address it was last reached at. Anyone may announce
    // the id; the address is where the program found that device before.
    bool isLastUsed(const DiscoveredDevice& device) const;
    static std::optional<QString> deviceIdOf(const DiscoveredDevice& device);

    QString addressText() const { return addressText_; }
    void setAddressText(const QString& text) { addressText_ = text; }
    bool isConnecting() const { return isConnecting_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    bool isDiscovering() const { return discovery_.has_value(); }
    // Why discovery could not start, in words for the list (none while it runs or waits).
    const std::optional<QString>& discoveryProblem() const { return discoveryProblem_; }

signals:
    void changed();
    // The device at this address answered (or the demo device was chosen): discovery has stopped.
    void connected(QString address);

private:
    void onServiceFound(const DiscoveredDevice& device);
    const DiscoveredDevice* lastUsedEntry() const;

    ScreenContext context_;
    DeviceFactory devices_;
    bool open_ = false;
    std::vector<DiscoveredDevice> discovered_;
    QHash<QString, std::size_t> indexByAddress_; // into discovered_
    std::optional<int> discovery_;
    int discoveryGeneration_ = 0;
    std::optional<RememberedDevice> lastConnected_;
    QString addressText_ = QString::fromLatin1(defaultHostName);
    bool isConnecting_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QString> discoveryProblem_;
};

} // namespace vesk
