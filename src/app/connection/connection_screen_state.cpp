#include "connection/connection_screen_state.h"

#include "common/clock.h"
#include "common/debug_log.h"
#include "connection/device_memory.h"
#include "connection/device_text.h"
#include "device/device_address.h"

#include <QPointer>

namespace vesk {

ConnectionScreenState::ConnectionScreenState(const ScreenContext& context, DeviceFactory devices,
                                             QObject* parent)
    : QObject(parent), context_(context), devices_(std::move(devices)) {}

ConnectionScreenState::~ConnectionScreenState() {
    close();
}

void ConnectionScreenState::open() {
    open_ = true;
    startDiscovery(); // not waited for
    lastConnected_ = DeviceMemory::getLastConnectedDevice();
    emit changed();
}

void ConnectionScreenState::close() {
    if (!open_)
        return;
    open_ = false;
    ++discoveryGeneration_; // a start still in its wait must not begin a browse
    stopDiscovery();
}

QCoro::Task<> ConnectionScreenState::startDiscovery() {
    QPointer<ConnectionScreenState> self(this);
    stopDiscovery();
    const int generation = ++discoveryGeneration_;
    discoveryProblem_.reset();
    if (open_) {
        discovered_.clear();
        indexByAddress_.clear();
        emit changed();
    }
    // A later rescan (or closing the screen) during this wait supersedes this start.
    auto wait = Scheduler::current().delay(discoveryDelayMs, this);
    co_await std::move(wait);
    if (!self || generation != discoveryGeneration_ || !open_)
        co_return;
    platform::ServiceBrowser::Listener listener;
    listener.found = [self](const DiscoveredDevice& device) {
        if (self)
            self->onServiceFound(device);
    };
    QString failure;
    try {
        const auto result = platform::Registry::instance().serviceBrowser().start(
            QString::fromLatin1(serviceType), std::move(listener));
        if (result.handle)
            discovery_ = result.handle;
        else
            failure = result.error;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        debugLog(QString::fromLatin1("Discovery failed: ") + failure);
        // The list says so instead of "Scanning" for ever; typing an address and the demo work.
        discoveryProblem_ =
            tr("Discovery unavailable: %1")
                .arg(failure == QLatin1String("Daemon not running") ? tr("Avahi daemon not running")
                                                                    : failure.left(120));
        emit changed();
    }
}

void ConnectionScreenState::stopDiscovery() {
    if (!discovery_)
        return;
    const int handle = *discovery_;
    discovery_.reset();
    try {
        platform::Registry::instance().serviceBrowser().stop(handle);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Discovery stop failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

void ConnectionScreenState::onServiceFound(const DiscoveredDevice& device) {
    // Lost reports never arrive here: only a rescan empties the list.
    if (device.instanceName.isEmpty())
        return;
    const QString name = device.instanceName.toLower();
    if (!name.contains(QLatin1String("vesk")) && !name.contains(QLatin1String("velk")))
        return;
    if (!open_ || device.addresses.isEmpty())
        return;
    DiscoveredDevice kept{boundedText(device.instanceName, maxInstanceNameLength),
                          boundedText(device.hostName, maxHostNameLength),
                          {device.addresses.first()},
                          device.port};
    const QString& address = kept.addresses.first();
    // Found by address in constant time: a flood of announcements costs each one the same.
    if (const auto same = indexByAddress_.constFind(address); same != indexByAddress_.cend()) {
        discovered_[*same] = std::move(kept);
    } else {
        indexByAddress_.insert(address, discovered_.size());
        discovered_.push_back(std::move(kept));
    }
    emit changed();
}

std::optional<QString> ConnectionScreenState::deviceIdOf(const DiscoveredDevice& device) {
    if (auto id = DeviceMemory::extractDeviceId(device.instanceName))
        return id;
    return DeviceMemory::extractDeviceId(device.hostName);
}

bool ConnectionScreenState::isLastUsed(const DiscoveredDevice& device) const {
    // Settings from before the address was kept have none: no device is marked until the next
    // connection stores where the device answered.
    return lastConnected_ && lastConnected_->address && !device.addresses.isEmpty() &&
           device.addresses.first() == *lastConnected_->address &&
           deviceIdOf(device) == lastConnected_->id;
}

const DiscoveredDevice* ConnectionScreenState::lastUsedEntry() const {
    // Addresses are unique in the list, so at most the one entry at the remembered address is it.
    if (!lastConnected_ || !lastConnected_->address)
        return nullptr;
    const auto at = indexByAddress_.constFind(*lastConnected_->address);
    if (at == indexByAddress_.cend() || !isLastUsed(discovered_[*at]))
        return nullptr;
    return &discovered_[*at];
}

std::vector<DiscoveredDevice> ConnectionScreenState::sortedDiscoveredServices() const {
    const std::size_t listed =
        std::min(discovered_.size(), static_cast<std::size_t>(maxListedDevices));
    std::vector<DiscoveredDevice> sorted;
    sorted.reserve(listed);
    const DiscoveredDevice* lastUsed = lastUsedEntry();
    if (lastUsed)
        sorted.push_back(*lastUsed);
    for (const auto& d : discovered_) {
        if (sorted.size() == listed)
            break;
        if (&d != lastUsed)
            sorted.push_back(d);
    }
    return sorted;
}

int ConnectionScreenState::unlistedDeviceCount() const {
    return static_cast<int>(discovered_.size() -
                            std::min(discovered_.size(), std::size_t(maxListedDevices)));
}

QCoro::Task<> ConnectionScreenState::connectTo(std::optional<QString> deviceId,
                                               std::optional<QString> address) {
    QPointer<ConnectionScreenState> self(this);
    isConnecting_ = true;
    errorMessage_.reset();
    emit changed();
    const QString target = address ? *address : addressText_.trimmed();
    if (target.isEmpty()) {
        isConnecting_ = false;
        errorMessage_ = tr("Please enter an IP address.");
        emit changed();
        co_return;
    }
    const QString shown = addressForDisplay(target);
    if (!isValidDeviceAddress(target)) {
        // Only a host and a port ever reach the request URL.
        isConnecting_ = false;
        errorMessage_ = tr("Cannot connect to device (%1).").arg(shown);
        emit changed();
        co_return;
    }
    const std::shared_ptr<Device> candidate = devices_(target);
    auto probing = candidate->probe(statusTimeLimitMs);
    const DeviceResult<Done> result = co_await std::move(probing);
    if (!self || !open_)
        co_return;
    if (result) {
        const auto id = deviceId ? deviceId : DeviceMemory::extractDeviceId(target);
        if (id)
            DeviceMemory::setLastConnectedDevice(*id, target);
        stopDiscovery();
        isConnecting_ = false;
        emit changed();
        emit connected(target);
        co_return;
    }
    if (result.failure().kind == FailureKind::httpStatus)
        errorMessage_ = tr("Device found at %1 but returned status %2")
                            .arg(shown, QString::number(result.failure().httpStatus));
    else
        errorMessage_ = tr("Cannot connect to device (%1).").arg(shown);
    isConnecting_ = false;
    emit changed();
}

void ConnectionScreenState::enterDemoMode() {
    stopDiscovery();
    emit connected(demoDeviceAddress());
}

} // namespace vesk
