#pragma once

// The device of a session opened without an instrument: the oscilloscope shows what the session
// holds, and every request it would send is refused at once with the same reason, so that each
// control that needs the instrument says why nothing happened instead of waiting for a time-out.

#include "device/device.h"

namespace vesk {

class OfflineDevice final : public Device {
public:
    // "Opened from a session: no device connected", in the user's language.
    static QString reason();

    QString address() const override;
    QCoro::Task<DeviceResult<Channels>> fetchTrace() override;
    QCoro::Task<DeviceResult<QJsonObject>> fetchStatus(int timeLimitMs) override;
    QCoro::Task<DeviceResult<Done>> probe(int timeLimitMs) override;
    QCoro::Task<DeviceResult<DcReading>> fetchDC() override;
    QCoro::Task<DeviceResult<Done>> setWaveform(Waveform waveform) override;
    QCoro::Task<DeviceResult<Done>> setFrequency(double hertz) override;
    QCoro::Task<DeviceResult<Done>> setDcLevel(double volts) override;
    QCoro::Task<DeviceResult<Done>> setChannelSelection(ChannelSelection selection) override;
    QCoro::Task<DeviceResult<Done>> setTimebase(Timebase timebase) override;
    QCoro::Task<DeviceResult<Done>> setVerticalGain(int channel, GainStep step) override;
    QCoro::Task<DeviceResult<QByteArray>> readArbitrarySlot(int slot) override;
    QCoro::Task<DeviceResult<Done>> writeArbitrarySlot(int slot, QByteArray samples) override;
    QCoro::Task<FeatureSupport> supports(Feature feature) override;
    bool hasCalibration() const override { return false; }
    QCoro::Task<DeviceResult<Done>> startCalibration() override;
    QCoro::Task<DeviceResult<QJsonObject>> pollCalibration() override;
    std::unique_ptr<ToneLink> makeToneLink(quint16 port) override;
};

} // namespace vesk
