#pragma once

// The demo device: a simulated instrument in memory that answers every operation at once, with the
// generator's waveform looped back into both inputs. It never opens a socket (its tone link has no
// destination and stays silent). Its commands take whatever value they are given, as the demo
// always has; the device emulator serves one of its own and checks each request against the
// device's endpoint table before it calls them.

#include "device/device.h"
#include "device/mock_data_generator.h"

namespace vesk {

class SimulatedDevice : public Device {
public:
    SimulatedDevice();

    QString address() const override;

    QCoro::Task<DeviceResult<Channels>> fetchTrace() override;
    QCoro::Task<DeviceResult<QJsonObject>> fetchStatus(int timeLimitMs) override;
    QCoro::Task<DeviceResult<DcReading>> fetchDC() override;

    QCoro::Task<DeviceResult<Done>> setWaveform(Waveform waveform) override;
    QCoro::Task<DeviceResult<Done>> setFrequency(double hertz) override;
    QCoro::Task<DeviceResult<Done>> setDcLevel(double volts) override;
    QCoro::Task<DeviceResult<Done>> setChannelSelection(ChannelSelection selection) override;
    QCoro::Task<DeviceResult<Done>> setTimebase(Timebase timebase) override;
    QCoro::Task<DeviceResult<Done>> setVerticalGain(int channel, GainStep step) override;

    QCoro::Task<DeviceResult<QByteArray>> readArbitrarySlot(int slot) override;
    QCoro::Task<DeviceResult<Done>> writeArbitrarySlot(int slot, QByteArray samples) override;

    // Every firmware feature but the piano, whose tone endpoint the simulation lacks (it reports
    // a firmware that predates it).
    QCoro::Task<FeatureSupport> supports(Feature feature) override;
    bool hasCalibration() const override { return false; }
    QCoro::Task<DeviceResult<Done>> startCalibration() override;
    QCoro::Task<DeviceResult<QJsonObject>> pollCalibration() override;

    std::unique_ptr<ToneLink> makeToneLink(quint16 port) override;

    MockDataGenerator& generator() { return generator_; }
    const MockDataGenerator& generator() const { return generator_; }

private:
    MockDataGenerator generator_;
};

} // namespace vesk
