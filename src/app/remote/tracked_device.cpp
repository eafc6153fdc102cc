#include "remote/tracked_device.h"

#include "device/tone_link.h"

namespace vesk::scpi {

TrackedDevice::TrackedDevice(std::shared_ptr<Device> device) : device_(std::move(device)) {}

QCoro::Task<DeviceResult<Done>> TrackedDevice::track(std::shared_ptr<Tracking> tracking,
                                                     QCoro::Task<DeviceResult<Done>> command,
                                                     QString what) {
    ++tracking->inFlight;
    const FailureSink issuer = tracking->issuer;
    DeviceResult<Done> result = co_await std::move(command);
    // A command that a newer one for its setting overtook says nothing: the newer one tells.
    if (!result && result.failure().kind != FailureKind::superseded && issuer)
        issuer(what, result.failure());
    if (--tracking->inFlight == 0 && tracking->settled)
        tracking->settled();
    co_return result;
}

QCoro::Task<DeviceResult<Done>> TrackedDevice::setWaveform(Waveform waveform) {
    return track(tracking_, device_->setWaveform(waveform), QStringLiteral("waveform"));
}

QCoro::Task<DeviceResult<Done>> TrackedDevice::setFrequency(double hertz) {
    return track(tracking_, device_->setFrequency(hertz), QStringLiteral("frequency"));
}

QCoro::Task<DeviceResult<Done>> TrackedDevice::setDcLevel(double volts) {
    return track(tracking_, device_->setDcLevel(volts), QStringLiteral("DC level"));
}

QCoro::Task<DeviceResult<Done>> TrackedDevice::setChannelSelection(ChannelSelection selection) {
    return track(tracking_, device_->setChannelSelection(selection),
                 QStringLiteral("channel selection"));
}

QCoro::Task<DeviceResult<Done>> TrackedDevice::setTimebase(Timebase timebase) {
    return track(tracking_, device_->setTimebase(timebase), QStringLiteral("time base"));
}

QCoro::Task<DeviceResult<Done>> TrackedDevice::setVerticalGain(int channel, GainStep step) {
    return track(tracking_, device_->setVerticalGain(channel, step),
                 channel == 1 ? QStringLiteral("CH1 scale") : QStringLiteral("CH2 scale"));
}

std::unique_ptr<ToneLink> TrackedDevice::makeToneLink(quint16 port) {
    return device_->makeToneLink(port);
}

} // namespace vesk::scpi
