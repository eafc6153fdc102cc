#pragma once

// The device as remote control hands it to the oscilloscope's state and the generator: every
// operation goes to the real device unchanged, and the control commands are counted on their way.
// A measurement must wait until the device has taken every setting sent before it, and a client
// must hear of a setting the device did not take; the states send their commands without anybody
// waiting, so this is where both are seen.

#include "device/device.h"

#include <functional>
#include <memory>

namespace vesk::scpi {

class TrackedDevice : public Device {
public:
    // Hears a command that failed for good, with what it set ("time base") and why.
    using FailureSink = std::function<void(const QString& what, const DeviceFailure& failure)>;

    explicit TrackedDevice(std::shared_ptr<Device> device);

    // Who hears of the commands sent from now on until the next call (none: nobody).
    void setIssuer(FailureSink sink) { tracking_->issuer = std::move(sink); }
    // Called each time the last command on its way got its answer.
    void setSettledListener(std::function<void()> listener) {
        tracking_->settled = std::move(listener);
    }
    int commandsInFlight() const { return tracking_->inFlight; }

    QString address() const override { return device_->address(); }
    QCoro::Task<DeviceResult<Channels>> fetchTrace() override { return device_->fetchTrace(); }
    QCoro::Task<DeviceResult<QJsonObject>> fetchStatus(int timeLimitMs) override {
        return device_->fetchStatus(timeLimitMs);
    }
    QCoro::Task<DeviceResult<Done>> probe(int timeLimitMs) override {
        return device_->probe(timeLimitMs);
    }
    QCoro::Task<DeviceResult<DcReading>> fetchDC() override { return device_->fetchDC(); }

    QCoro::Task<DeviceResult<Done>> setWaveform(Waveform waveform) override;
    QCoro::Task<DeviceResult<Done>> setFrequency(double hertz) override;
    QCoro::Task<DeviceResult<Done>> setDcLevel(double volts) override;
    QCoro::Task<DeviceResult<Done>> setChannelSelection(ChannelSelection selection) override;
    QCoro::Task<DeviceResult<Done>> setTimebase(Timebase timebase) override;
    QCoro::Task<DeviceResult<Done>> setVerticalGain(int channel, GainStep step) override;

    QCoro::Task<DeviceResult<QByteArray>> readArbitrarySlot(int slot) override {
        return device_->readArbitrarySlot(slot);
    }
    QCoro::Task<DeviceResult<Done>> writeArbitrarySlot(int slot, QByteArray samples) override {
        return device_->writeArbitrarySlot(slot, std::move(samples));
    }
    QCoro::Task<FeatureSupport> supports(Feature feature) override {
        return device_->supports(feature);
    }
    bool hasCalibration() const override { return device_->hasCalibration(); }
    QCoro::Task<DeviceResult<Done>> startCalibration() override {
        return device_->startCalibration();
    }
    QCoro::Task<DeviceResult<QJsonObject>> pollCalibration() override {
        return device_->pollCalibration();
    }
    std::unique_ptr<ToneLink> makeToneLink(quint16 port) override;

private:
    // Shared with the commands on their way, which may outlive this object.
    struct Tracking {
        int inFlight = 0;
        FailureSink issuer;
        std::function<void()> settled;
    };
    static QCoro::Task<DeviceResult<Done>> track(std::shared_ptr<Tracking> tracking,
                                                 QCoro::Task<DeviceResult<Done>> command,
                                                 QString what);

    std::shared_ptr<Device> device_;
    std::shared_ptr<Tracking> tracking_ = std::make_shared<Tracking>();
};

} // namespace vesk::scpi
