#pragma once

#include "platform/services.h"
#include "shell/screen_context.h"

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
// replaces it by that device's oscilloscope screen.
class ConnectionScreenState : public QObject {
    Q_OBJECT
public:
    static constexpr const char* serviceType = "_http._tcp";
    static constexpr int discoveryDelayMs = 500;
    static constexpr int statusTimeLimitMs = 3000;
    // The multicast-DNS name a new device answers to, offered in the address field.
    static constexpr const char* defaultHostName = "vesk-5c0e.local";

    explicit ConnectionScreenState(const ScreenContext& context, QObject* parent = nullptr);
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

    const std::vector<DiscoveredDevice>& discoveredServices() const { return discovered_; }
    // The remembered device first, then the others, each group in discovery order.
    std::vector<DiscoveredDevice> sortedDiscoveredServices() const;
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

    ScreenContext context_;
    bool open_ = false;
    std::vector<DiscoveredDevice> discovered_;
    std::optional<int> discovery_;
    int discoveryGeneration_ = 0;
    std::optional<QString> lastConnectedDeviceId_;
    QString addressText_ = QString::fromLatin1(defaultHostName);
    bool isConnecting_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QString> discoveryProblem_;
};

} // namespace vesk
