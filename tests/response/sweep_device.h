#pragma once

// The recording device as the sweep's tests drive it: every command answered 20 ms later on the
// manual clock, a trace request that fails on cue, and the frame a device is still taking when a
// command arrives: the first frame asked for after any command shows CH2 equal to CH1 (0 dB,
// 0 degrees) instead of the demo's answer.

#include "recording_device.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace vesk::test {

class SweepDevice : public RecordingDevice {
public:
    static constexpr int commandDelayMs = 20;
    // The trace request (counted from 0, see startOver) that fails with a time-out.
    std::optional<int> failingTrace;
    // Called with each trace request's number as it comes.
    std::function<void(int)> onTrace;
    // A trace was asked for while a command was not yet answered.
    bool traceDuringCommand = false;

    SweepDevice() {
        for (const char* command : {"setWaveform", "setFrequency", "setChannelSelection",
                                    "setTimebase", "setVerticalGain"})
            answer(QString::fromLatin1(command), Answer{.delayMs = commandDelayMs});
    }

    // The calls so far as text ("setVerticalGain(1, 500 mV/div)"), in order.
    QStringList log() const {
        QStringList out;
        for (const Call& call : calls())
            out << call.text();
        return out;
    }
    QStringList sent() const {
        QStringList out;
        for (const Call& call : commands())
            out << call.text();
        return out;
    }
    // A new log, and the traces counted from 0 again.
    void startOver() {
        clearCalls();
        traces_ = 0;
    }

    QCoro::Task<DeviceResult<Channels>> fetchTrace() override {
        const int n = traces_++;
        if (pendingCommands_ > 0)
            traceDuringCommand = true;
        if (onTrace)
            onTrace(n);
        if (failingTrace == n)
            answerNext(QStringLiteral("fetchTrace"),
                       Answer{.failure = failureOf(FailureKind::timedOut, "timed out")});
        auto taking = RecordingDevice::fetchTrace();
        DeviceResult<Channels> frame = co_await std::move(taking);
        if (std::exchange(stale_, false) && frame)
            frame.value().ch2 = frame.value().ch1;
        co_return frame;
    }
    QCoro::Task<DeviceResult<Done>> setWaveform(Waveform w) override {
        return command(RecordingDevice::setWaveform(w));
    }
    QCoro::Task<DeviceResult<Done>> setFrequency(double hz) override {
        return command(RecordingDevice::setFrequency(hz));
    }
    QCoro::Task<DeviceResult<Done>> setChannelSelection(ChannelSelection s) override {
        return command(RecordingDevice::setChannelSelection(s));
    }
    QCoro::Task<DeviceResult<Done>> setTimebase(Timebase t) override {
        return command(RecordingDevice::setTimebase(t));
    }
    QCoro::Task<DeviceResult<Done>> setVerticalGain(int channel, GainStep g) override {
        return command(RecordingDevice::setVerticalGain(channel, g));
    }

private:
    QCoro::Task<DeviceResult<Done>> command(QCoro::Task<DeviceResult<Done>> sending) {
        ++pendingCommands_;
        DeviceResult<Done> answer = co_await std::move(sending);
        --pendingCommands_;
        stale_ = true;
        co_return answer;
    }

    int traces_ = 0;
    int pendingCommands_ = 0;
    bool stale_ = false;
};

// A device set up away from what the sweep sets, so that putting back shows: a triangle at
// 123.5 Hz, 4 ms/div, CH1 at 500 mV/div, CH2 at 100 mV/div, CH1 only.
inline void setUpOtherwise(SimulatedDevice& device) {
    MockDataGenerator& g = device.generator();
    g.waveformType = 1;
    g.frequencyHz = 123.5;
    g.sampleRateIndex = 7;
    g.ch1GainIndex = 3;
    g.ch2GainIndex = 5;
    g.scopeChannel = 1;
}

} // namespace vesk::test
