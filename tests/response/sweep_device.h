#pragma once

// The demo as the sweep's tests drive it: a log of what it was asked for, commands answered after
// a delay on the manual clock, failures on cue, and the frame a device is still taking when a
// command arrives.

#include "common/clock.h"
#include "device/simulated_device.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace vesk::test {

// The demo with a log of what it was asked for, commands answered after a delay on the manual
// clock, and the frame a device is taking while a command arrives: the first frame asked for after
// any command shows CH2 equal to CH1 (0 dB, 0 degrees) instead of the demo's answer.
class SweepDevice : public SimulatedDevice {
public:
    QStringList log;
    int commandDelayMs = 20;
    // The trace request (counted from 0) that fails.
    std::optional<int> failingTrace;
    // Called with each trace request's number as it comes.
    std::function<void(int)> onTrace;
    // A trace asked for while a command was not yet answered.
    bool traceDuringCommand = false;

    QCoro::Task<DeviceResult<Channels>> fetchTrace() override {
        const int n = traces_++;
        log << QStringLiteral("fetchTrace");
        if (pendingCommands_ > 0)
            traceDuringCommand = true;
        if (onTrace)
            onTrace(n);
        if (failingTrace == n)
            co_return DeviceFailure{FailureKind::timedOut, 0, QStringLiteral("timed out")};
        auto taking = SimulatedDevice::fetchTrace();
        DeviceResult<Channels> frame = co_await std::move(taking);
        if (std::exchange(stale_, false) && frame)
            for (std::size_t i = 0; i < frame.value().ch1.size(); ++i)
                frame.value().ch2[i] = frame.value().ch1[i];
        co_return frame;
    }
    QCoro::Task<DeviceResult<QJsonObject>> fetchStatus(int limitMs) override {
        log << QStringLiteral("fetchStatus");
        return SimulatedDevice::fetchStatus(limitMs);
    }
    QCoro::Task<DeviceResult<Done>> setWaveform(Waveform w) override {
        return command(QStringLiteral("setWaveform(%1)").arg(static_cast<int>(w)),
                       SimulatedDevice::setWaveform(w));
    }
    QCoro::Task<DeviceResult<Done>> setFrequency(double hz) override {
        return command(QStringLiteral("setFrequency(%1)").arg(hz),
                       SimulatedDevice::setFrequency(hz));
    }
    QCoro::Task<DeviceResult<Done>> setChannelSelection(ChannelSelection s) override {
        return command(QStringLiteral("setChannelSelection(%1)").arg(static_cast<int>(s)),
                       SimulatedDevice::setChannelSelection(s));
    }
    QCoro::Task<DeviceResult<Done>> setTimebase(Timebase t) override {
        return command(QStringLiteral("setTimebase(%1)").arg(t.index()),
                       SimulatedDevice::setTimebase(t));
    }
    QCoro::Task<DeviceResult<Done>> setVerticalGain(int channel, GainStep g) override {
        return command(QStringLiteral("setVerticalGain(%1, %2)").arg(channel).arg(g.index()),
                       SimulatedDevice::setVerticalGain(channel, g));
    }

    // A new log, and the traces counted from 0 again.
    void startOver() {
        log.clear();
        traces_ = 0;
    }

    // The commands of the log (what was sent), in order.
    QStringList commands() const {
        QStringList sent;
        for (const QString& entry : log)
            if (entry.startsWith(QLatin1String("set")))
                sent << entry;
        return sent;
    }

private:
    QCoro::Task<DeviceResult<Done>> command(QString text, QCoro::Task<DeviceResult<Done>> apply) {
        log << text;
        ++pendingCommands_;
        co_await Scheduler::current().delay(commandDelayMs, &life_);
        --pendingCommands_;
        stale_ = true;
        co_return co_await std::move(apply);
    }

    int traces_ = 0;
    int pendingCommands_ = 0;
    bool stale_ = false;
    QObject life_;
};

// A device set up away from what the sweep sets, so that putting back shows.
inline void setUpOtherwise(SimulatedDevice& device) {
    MockDataGenerator& g = device.generator();
    g.waveformType = 1; // triangle
    g.frequencyHz = 123.5;
    g.sampleRateIndex = 7;
    g.ch1GainIndex = 3;
    g.ch2GainIndex = 5;
    g.scopeChannel = 1; // CH1 only
}

} // namespace vesk::test
