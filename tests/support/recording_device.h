#pragma once

// A device for feature tests that records every typed operation it is asked for, as the feature
// asked for it ("setVerticalGain(1, 500 mV/div)"), and answers each as the test scripts it: with
// a value, a typed failure, after a delay on the manual clock, or only when the test releases it.
// Whatever is not scripted is answered by the simulation underneath, which also takes the
// settings, so that its status record tells what the device has.

#include "device/simulated_device.h"

#include "qt_printers.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <variant>
#include <vector>

namespace vesk::test {

// One operation the device was asked for, its arguments as text.
struct Call {
    QString operation;
    QString arguments{};

    friend bool operator==(const Call&, const Call&) = default;
    // "setVerticalGain(1, 500 mV/div)"
    QString text() const { return operation + QLatin1Char('(') + arguments + QLatin1Char(')'); }
};
inline void PrintTo(const Call& call, std::ostream* out) {
    *out << call.text().toStdString();
}

// How the device answers one operation.
struct Answer {
    // The value of a reading (a frame, a status record, a DC reading, slot samples, what the
    // device supports); none: what the simulation has.
    using Value =
        std::variant<std::monostate, Channels, QJsonObject, DcReading, QByteArray, FeatureSupport>;
    Value value{};
    // Why there is no value; none: the value.
    std::optional<DeviceFailure> failure{};
    // Answered this long after the call, on the manual clock.
    int delayMs = 0;
    // Answered only when the test releases the call (or the device goes).
    bool held = false;
};

// Failures as the network device reports them.
DeviceFailure httpFailure(int status);
DeviceFailure failureOf(FailureKind kind, QString detail = {});

class RecordingDevice : public SimulatedDevice {
public:
    RecordingDevice();
    ~RecordingDevice() override;

    // Every call so far, in the order they came.
    std::vector<Call> calls() const;
    // The calls of one operation.
    std::vector<Call> calls(const QString& operation) const;
    std::size_t count(const QString& operation) const;
    // The settings sent (every set... operation, the slot writes and the calibration's start).
    std::vector<Call> commands() const;
    // When each call of the operation came, on the manual clock.
    std::vector<std::int64_t> timesOf(const QString& operation) const;
    void clearCalls() { log_.clear(); }

    // Answers every later call of the operation so.
    void answer(const QString& operation, Answer answer) {
        standing_[operation] = std::move(answer);
    }
    // Answers the next call of the operation so, then the standing answer again.
    void answerNext(const QString& operation, Answer answer) {
        next_[operation].push_back(std::move(answer));
    }
    // Calls of the operation held back so far (released or not), and the release of one with the
    // answer it gets; returns once the caller has it.
    std::size_t heldCalls(const QString& operation) const;
    void release(const QString& operation, std::size_t call, Answer answer = {});

    // Whether the device has a converter to calibrate.
    bool calibration = false;
    // Whether what the device supports is read from the firmware version of its status record, as
    // on a real device (the simulation supports all but the piano without asking).
    bool firmwareGates = false;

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
    bool hasCalibration() const override { return calibration; }
    QCoro::Task<DeviceResult<Done>> startCalibration() override;
    QCoro::Task<DeviceResult<QJsonObject>> pollCalibration() override;

private:
    struct Held;
    // Records the call, waits as scripted and hands out its answer; none when the device went
    // away meanwhile (then nothing of it may be touched any more).
    QCoro::Task<std::optional<Answer>> arrive(QString operation, QString arguments);

    struct Record {
        Call call;
        std::int64_t atMs;
    };
    std::vector<Record> log_;
    std::map<QString, Answer> standing_;
    std::map<QString, std::deque<Answer>> next_;
    std::map<QString, std::vector<std::shared_ptr<Held>>> held_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<QObject> life_ = std::make_unique<QObject>();
};

// Readable names of the values the calls carry.
QString waveformName(Waveform waveform);
QString channelSelectionName(ChannelSelection selection);

} // namespace vesk::test
