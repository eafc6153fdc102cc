#include "device/device.h"

#include "common/debug_log.h"
#include "device/firmware_version.h"
#include "device/scope_client.h"
#include "device/simulated_device.h"

#include <QCoreApplication>
#include <QJsonValue>

#include <stdexcept>

namespace vesk {

namespace {
const QString demoAddress = QStringLiteral("demo");
}

QString DeviceFailure::plainReason() const {
    switch (kind) {
    case FailureKind::httpStatus:
        return QCoreApplication::translate("DeviceFailure", "HTTP status %1").arg(httpStatus);
    case FailureKind::timedOut:
        return QCoreApplication::translate("DeviceFailure", "no answer within the time limit");
    case FailureKind::refused:
        return QCoreApplication::translate("DeviceFailure", "connection refused");
    case FailureKind::hostNotFound:
        return QCoreApplication::translate("DeviceFailure", "device not found");
    case FailureKind::closed:
        return QCoreApplication::translate("DeviceFailure", "connection closed by the device");
    case FailureKind::tooLarge:
        return QCoreApplication::translate("DeviceFailure", "reply too large");
    case FailureKind::notFrame:
        return QCoreApplication::translate("DeviceFailure", "frame too short");
    case FailureKind::superseded:
        return QCoreApplication::translate("DeviceFailure", "replaced by a newer setting");
    case FailureKind::malformed:
    case FailureKind::unreachable:
        break;
    }
    return detail.left(80);
}

QCoro::Task<DeviceResult<DeviceParams>> Device::fetchParams() {
    auto reading = fetchStatus(safetyTimeLimitMs);
    const DeviceResult<QJsonObject> status = co_await std::move(reading);
    if (!status)
        co_return status.failure();
    const QJsonValue params = status->value(QLatin1String("params"));
    if (!params.isObject())
        co_return DeviceFailure{FailureKind::malformed, 0,
                                QStringLiteral("the status record has no params")};
    try {
        co_return readDeviceParams(params.toObject());
    } catch (const std::exception& e) {
        debugLog(QString::fromLatin1("Status sync error: ") + QString::fromUtf8(e.what()));
        co_return DeviceFailure{FailureKind::malformed, 0, QString::fromUtf8(e.what())};
    }
}

QCoro::Task<std::optional<QString>> Device::firmwareVersion() {
    auto reading = fetchStatus(statusReadTimeLimitMs);
    const DeviceResult<QJsonObject> status = co_await std::move(reading);
    const QJsonValue version =
        status ? status->value(QLatin1String("firmware_version")) : QJsonValue();
    if (!version.isString())
        co_return std::nullopt;
    co_return version.toString();
}

QCoro::Task<DeviceResult<QString>> Device::serialNumber() {
    auto reading = fetchStatus(statusReadTimeLimitMs);
    const DeviceResult<QJsonObject> status = co_await std::move(reading);
    if (!status)
        co_return status.failure();
    const QJsonValue serial = status->value(QLatin1String("serial_number"));
    co_return serial.isString() ? serial.toString().trimmed() : QString();
}

QCoro::Task<DeviceResult<Done>> Device::probe(int timeLimitMs) {
    auto reading = fetchStatus(timeLimitMs);
    const DeviceResult<QJsonObject> status = co_await std::move(reading);
    if (!status)
        co_return status.failure();
    co_return Done{};
}

void checkArbitrarySlot(int slot) {
    if (slot < 0 || slot > 3)
        throw std::invalid_argument("slot must be 0-3");
}

void checkArbitrarySamples(const QByteArray& samples) {
    if (samples.size() != Device::arbitrarySamples)
        throw std::invalid_argument("samples must be exactly 256 bytes");
}

QCoro::Task<FeatureSupport> Device::supports(Feature feature) {
    auto reading = firmwareVersion();
    FeatureSupport answer;
    answer.firmwareVersion = co_await std::move(reading);
    answer.supported = firmwareSupports(answer.firmwareVersion, feature);
    co_return answer;
}

QString demoDeviceAddress() {
    return demoAddress;
}

std::shared_ptr<Device> networkDevice(const QString& address) {
    return std::make_shared<ScopeClient>(address);
}

std::shared_ptr<Device> DeviceDirectory::deviceFor(const QString& address) {
    if (address != demoAddress)
        return networkDevice(address);
    if (!simulated_)
        simulated_ = std::make_shared<SimulatedDevice>();
    return simulated_;
}

} // namespace vesk
