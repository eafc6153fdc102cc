#include "device/simulated_device.h"

#include "common/debug_log.h"
#include "common/number_format.h"
#include "device/scope_client.h"
#include "device/scope_tables.h"
#include "device/tone_link.h"

#include <cmath>

namespace vesk {

SimulatedDevice::SimulatedDevice() = default;

QString SimulatedDevice::address() const {
    return demoDeviceAddress();
}

QCoro::Task<DeviceResult<Channels>> SimulatedDevice::fetchTrace() {
    co_return ScopeClient::processRawData(generator_.generateTrace());
}

QCoro::Task<DeviceResult<QJsonObject>> SimulatedDevice::fetchStatus(int) {
    co_return generator_.getSystemStatus();
}

QCoro::Task<DeviceResult<DcReading>> SimulatedDevice::fetchDC() {
    co_return readDcRecord(generator_.getDCData());
}

QCoro::Task<DeviceResult<Done>> SimulatedDevice::setWaveform(Waveform waveform) {
    generator_.waveformType = waveformCode(waveform);
    co_return Done{};
}

QCoro::Task<DeviceResult<Done>> SimulatedDevice::setFrequency(double hertz) {
    if (!std::isfinite(hertz)) {
        debugLog(QStringLiteral("Control Error (frequency): not a number: ") +
                 formatShortestDouble(hertz));
        co_return DeviceFailure{FailureKind::malformed, 0, QStringLiteral("not a number")};
    }
    generator_.frequencyHz = hertz;
    co_return Done{};
}

QCoro::Task<DeviceResult<Done>> SimulatedDevice::setDcLevel(double volts) {
    if (!std::isfinite(volts)) {
        debugLog(QStringLiteral("Control Error (dc): not a number"));
        co_return DeviceFailure{FailureKind::malformed, 0, QStringLiteral("not a number")};
    }
    // A real device gets the level with two decimals.
    generator_.dcVolts = formatFixed(volts, 2).toDouble();
    co_return Done{};
}

QCoro::Task<DeviceResult<Done>> SimulatedDevice::setChannelSelection(ChannelSelection selection) {
    generator_.scopeChannel = channelSelectionCode(selection);
    co_return Done{};
}

QCoro::Task<DeviceResult<Done>> SimulatedDevice::setTimebase(Timebase timebase) {
    generator_.setSamplingRate(samplingRateCode(timebase));
    co_return Done{};
}

QCoro::Task<DeviceResult<Done>> SimulatedDevice::setVerticalGain(int channel, GainStep step) {
    generator_.setVerticalScale(channel, potValue(step));
    co_return Done{};
}

QCoro::Task<DeviceResult<QByteArray>> SimulatedDevice::readArbitrarySlot(int slot) {
    checkArbitrarySlot(slot);
    const QByteArray& stored = generator_.arbitrarySlots[static_cast<std::size_t>(slot)];
    co_return QByteArray(stored.constData(), stored.size());
}

QCoro::Task<DeviceResult<Done>> SimulatedDevice::writeArbitrarySlot(int slot, QByteArray samples) {
    checkArbitrarySlot(slot);
    checkArbitrarySamples(samples);
    generator_.arbitrarySlots[static_cast<std::size_t>(slot)] =
        QByteArray(samples.constData(), samples.size());
    debugLog(QString::fromLatin1("[ArbUpload][demo] Accepted upload for slot %1 (%2 bytes)")
                 .arg(slot)
                 .arg(samples.size()));
    co_return Done{};
}

QCoro::Task<FeatureSupport> SimulatedDevice::supports(Feature feature) {
    if (feature != Feature::piano)
        co_return FeatureSupport{true, std::nullopt};
    auto asking = Device::supports(feature);
    co_return co_await std::move(asking);
}

QCoro::Task<DeviceResult<Done>> SimulatedDevice::startCalibration() {
    co_return Done{};
}

QCoro::Task<DeviceResult<QJsonObject>> SimulatedDevice::pollCalibration() {
    co_return generator_.getSystemStatus();
}

std::unique_ptr<ToneLink> SimulatedDevice::makeToneLink(quint16) {
    // The demo has no generator to play a note on, so no tone goes anywhere, not even to a
    // local port where something else might listen.
    return ToneLink::withoutEndpoint();
}

} // namespace vesk
