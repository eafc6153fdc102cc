#include "device/offline_device.h"

#include "device/tone_link.h"

#include <QCoreApplication>

namespace vesk {

namespace {

DeviceFailure offline() {
    return DeviceFailure{FailureKind::unreachable, 0, OfflineDevice::reason()};
}

} // namespace

QString OfflineDevice::reason() {
    return QCoreApplication::translate("vesk::OfflineDevice",
                                       "Opened from a session: no device connected");
}

QString OfflineDevice::address() const {
    return QCoreApplication::translate("vesk::OfflineDevice", "session");
}

QCoro::Task<DeviceResult<Channels>> OfflineDevice::fetchTrace() {
    co_return offline();
}

QCoro::Task<DeviceResult<QJsonObject>> OfflineDevice::fetchStatus(int) {
    co_return offline();
}

QCoro::Task<DeviceResult<Done>> OfflineDevice::probe(int) {
    co_return offline();
}

QCoro::Task<DeviceResult<DcReading>> OfflineDevice::fetchDC() {
    co_return offline();
}

QCoro::Task<DeviceResult<Done>> OfflineDevice::setWaveform(Waveform) {
    co_return offline();
}

QCoro::Task<DeviceResult<Done>> OfflineDevice::setFrequency(double) {
    co_return offline();
}

QCoro::Task<DeviceResult<Done>> OfflineDevice::setDcLevel(double) {
    co_return offline();
}

QCoro::Task<DeviceResult<Done>> OfflineDevice::setChannelSelection(ChannelSelection) {
    co_return offline();
}

QCoro::Task<DeviceResult<Done>> OfflineDevice::setTimebase(Timebase) {
    co_return offline();
}

QCoro::Task<DeviceResult<Done>> OfflineDevice::setVerticalGain(int, GainStep) {
    co_return offline();
}

QCoro::Task<DeviceResult<QByteArray>> OfflineDevice::readArbitrarySlot(int slot) {
    checkArbitrarySlot(slot);
    co_return offline();
}

QCoro::Task<DeviceResult<Done>> OfflineDevice::writeArbitrarySlot(int slot, QByteArray samples) {
    checkArbitrarySlot(slot);
    checkArbitrarySamples(samples);
    co_return offline();
}

QCoro::Task<FeatureSupport> OfflineDevice::supports(Feature) {
    co_return FeatureSupport{false, std::nullopt};
}

QCoro::Task<DeviceResult<Done>> OfflineDevice::startCalibration() {
    co_return offline();
}

QCoro::Task<DeviceResult<QJsonObject>> OfflineDevice::pollCalibration() {
    co_return offline();
}

std::unique_ptr<ToneLink> OfflineDevice::makeToneLink(quint16) {
    return ToneLink::withoutEndpoint();
}

} // namespace vesk
