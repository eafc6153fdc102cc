#include "recording_device.h"

#include "common/clock.h"
#include "common/latch.h"

#include "fake_device.h"

#include <stdexcept>
#include <type_traits>

namespace vesk::test {

namespace {

DeviceFailure gone() {
    return {FailureKind::closed, 0, QStringLiteral("the device went away")};
}

QString number(double value) {
    return QString::number(value, 'g', 15);
}

QString text(std::string_view label) {
    return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

// The scripted answer of a call, or the simulation's when the script gives no value.
template <class T, class Simulate>
QCoro::Task<DeviceResult<T>> reply(QCoro::Task<std::optional<Answer>> arriving, Simulate simulate) {
    const std::optional<Answer> answer = co_await std::move(arriving);
    if (!answer)
        co_return gone();
    if (answer->failure)
        co_return *answer->failure;
    if constexpr (!std::is_same_v<T, Done>) {
        if (const T* value = std::get_if<T>(&answer->value))
            co_return *value;
    }
    auto simulating = simulate();
    co_return co_await std::move(simulating);
}

} // namespace

DeviceFailure httpFailure(int status) {
    return {FailureKind::httpStatus, status, QStringLiteral("HTTP %1").arg(status)};
}

DeviceFailure failureOf(FailureKind kind, QString detail) {
    if (detail.isEmpty())
        detail = DeviceFailure{kind, 0, QStringLiteral("failed")}.plainReason();
    return {kind, 0, detail};
}

QString waveformName(Waveform waveform) {
    switch (waveform) {
    case Waveform::sine:
        return QStringLiteral("sine");
    case Waveform::triangle:
        return QStringLiteral("triangle");
    case Waveform::square:
        return QStringLiteral("square");
    case Waveform::dc:
        return QStringLiteral("dc");
    default:
        return QStringLiteral("arbitrary slot %1").arg(arbitrarySlotOf(waveform).value_or(-1));
    }
}

QString channelSelectionName(ChannelSelection selection) {
    switch (selection) {
    case ChannelSelection::both:
        return QStringLiteral("both");
    case ChannelSelection::ch1:
        return QStringLiteral("ch1");
    case ChannelSelection::ch2:
        return QStringLiteral("ch2");
    }
    return QStringLiteral("?");
}

struct RecordingDevice::Held {
    Latch latch;
    Answer answer;
    bool resumed = false;
};

RecordingDevice::RecordingDevice() = default;

RecordingDevice::~RecordingDevice() {
    // Calls still waiting end now, without touching what is about to go.
    *alive_ = false;
    life_.reset();
}

std::vector<Call> RecordingDevice::calls() const {
    std::vector<Call> out;
    for (const auto& record : log_)
        out.push_back(record.call);
    return out;
}

std::vector<Call> RecordingDevice::calls(const QString& operation) const {
    std::vector<Call> out;
    for (const auto& record : log_)
        if (record.call.operation == operation)
            out.push_back(record.call);
    return out;
}

std::size_t RecordingDevice::count(const QString& operation) const {
    return calls(operation).size();
}

std::vector<Call> RecordingDevice::commands() const {
    std::vector<Call> out;
    for (const auto& record : log_)
        if (record.call.operation.startsWith(QLatin1String("set")) ||
            record.call.operation == QLatin1String("writeArbitrarySlot") ||
            record.call.operation == QLatin1String("startCalibration"))
            out.push_back(record.call);
    return out;
}

std::vector<std::int64_t> RecordingDevice::timesOf(const QString& operation) const {
    std::vector<std::int64_t> out;
    for (const auto& record : log_)
        if (record.call.operation == operation)
            out.push_back(record.atMs);
    return out;
}

std::size_t RecordingDevice::heldCalls(const QString& operation) const {
    const auto found = held_.find(operation);
    return found == held_.end() ? 0 : found->second.size();
}

void RecordingDevice::release(const QString& operation, std::size_t call, Answer answer) {
    const auto held = held_.at(operation).at(call);
    if (held->resumed)
        throw std::logic_error("that call was released already");
    held->answer = std::move(answer);
    held->latch.fire();
    spinUntil([&] { return held->resumed; });
}

QCoro::Task<std::optional<Answer>> RecordingDevice::arrive(QString operation, QString arguments) {
    log_.push_back({Call{operation, arguments}, Scheduler::current().nowMs()});
    Answer answer;
    if (auto queued = next_.find(operation); queued != next_.end() && !queued->second.empty()) {
        answer = queued->second.front();
        queued->second.pop_front();
    } else if (auto standing = standing_.find(operation); standing != standing_.end()) {
        answer = standing->second;
    }
    const std::shared_ptr<bool> alive = alive_;
    if (answer.delayMs > 0) {
        co_await Scheduler::current().delay(answer.delayMs, life_.get());
        if (!*alive)
            co_return std::nullopt;
    }
    if (answer.held) {
        const auto held = std::make_shared<Held>();
        held_[operation].push_back(held);
        QObject::connect(life_.get(), &QObject::destroyed, &held->latch, &Latch::fire);
        co_await held->latch.wait();
        held->resumed = true;
        if (!*alive)
            co_return std::nullopt;
        answer = held->answer;
    }
    co_return answer;
}

QCoro::Task<DeviceResult<Channels>> RecordingDevice::fetchTrace() {
    return reply<Channels>(arrive(QStringLiteral("fetchTrace"), {}),
                           [this] { return SimulatedDevice::fetchTrace(); });
}

QCoro::Task<DeviceResult<QJsonObject>> RecordingDevice::fetchStatus(int timeLimitMs) {
    return reply<QJsonObject>(
        arrive(QStringLiteral("fetchStatus"), QStringLiteral("%1 ms").arg(timeLimitMs)),
        [this, timeLimitMs] { return SimulatedDevice::fetchStatus(timeLimitMs); });
}

QCoro::Task<DeviceResult<Done>> RecordingDevice::probe(int timeLimitMs) {
    return reply<Done>(arrive(QStringLiteral("probe"), QStringLiteral("%1 ms").arg(timeLimitMs)),
                       []() -> QCoro::Task<DeviceResult<Done>> { co_return Done{}; });
}

QCoro::Task<DeviceResult<DcReading>> RecordingDevice::fetchDC() {
    return reply<DcReading>(arrive(QStringLiteral("fetchDC"), {}),
                            [this] { return SimulatedDevice::fetchDC(); });
}

QCoro::Task<DeviceResult<Done>> RecordingDevice::setWaveform(Waveform waveform) {
    return reply<Done>(arrive(QStringLiteral("setWaveform"), waveformName(waveform)),
                       [this, waveform] { return SimulatedDevice::setWaveform(waveform); });
}

QCoro::Task<DeviceResult<Done>> RecordingDevice::setFrequency(double hertz) {
    return reply<Done>(arrive(QStringLiteral("setFrequency"), number(hertz) + QLatin1String(" Hz")),
                       [this, hertz] { return SimulatedDevice::setFrequency(hertz); });
}

QCoro::Task<DeviceResult<Done>> RecordingDevice::setDcLevel(double volts) {
    return reply<Done>(arrive(QStringLiteral("setDcLevel"), number(volts) + QLatin1String(" V")),
                       [this, volts] { return SimulatedDevice::setDcLevel(volts); });
}

QCoro::Task<DeviceResult<Done>> RecordingDevice::setChannelSelection(ChannelSelection selection) {
    return reply<Done>(
        arrive(QStringLiteral("setChannelSelection"), channelSelectionName(selection)),
        [this, selection] { return SimulatedDevice::setChannelSelection(selection); });
}

QCoro::Task<DeviceResult<Done>> RecordingDevice::setTimebase(Timebase timebase) {
    return reply<Done>(arrive(QStringLiteral("setTimebase"), text(timebase.label())),
                       [this, timebase] { return SimulatedDevice::setTimebase(timebase); });
}

QCoro::Task<DeviceResult<Done>> RecordingDevice::setVerticalGain(int channel, GainStep step) {
    return reply<Done>(
        arrive(QStringLiteral("setVerticalGain"),
               QStringLiteral("%1, %2").arg(channel).arg(text(step.label()))),
        [this, channel, step] { return SimulatedDevice::setVerticalGain(channel, step); });
}

QCoro::Task<DeviceResult<QByteArray>> RecordingDevice::readArbitrarySlot(int slot) {
    checkArbitrarySlot(slot);
    return reply<QByteArray>(arrive(QStringLiteral("readArbitrarySlot"), QString::number(slot)),
                             [this, slot] { return SimulatedDevice::readArbitrarySlot(slot); });
}

QCoro::Task<DeviceResult<Done>> RecordingDevice::writeArbitrarySlot(int slot, QByteArray samples) {
    checkArbitrarySlot(slot);
    checkArbitrarySamples(samples);
    return reply<Done>(
        arrive(QStringLiteral("writeArbitrarySlot"),
               QStringLiteral("%1, %2 bytes").arg(slot).arg(samples.size())),
        [this, slot, samples] { return SimulatedDevice::writeArbitrarySlot(slot, samples); });
}

QCoro::Task<FeatureSupport> RecordingDevice::supports(Feature feature) {
    const QString name = feature == Feature::arbitraryWaveforms
                             ? QStringLiteral("arbitraryWaveforms")
                         : feature == Feature::calibration ? QStringLiteral("calibration")
                                                           : QStringLiteral("piano");
    auto arriving = arrive(QStringLiteral("supports"), name);
    const std::optional<Answer> answer = co_await std::move(arriving);
    if (!answer)
        co_return FeatureSupport{};
    if (const auto* given = std::get_if<FeatureSupport>(&answer->value))
        co_return *given;
    if (firmwareGates) {
        auto reading = Device::supports(feature);
        co_return co_await std::move(reading);
    }
    auto asking = SimulatedDevice::supports(feature);
    co_return co_await std::move(asking);
}

QCoro::Task<DeviceResult<Done>> RecordingDevice::startCalibration() {
    return reply<Done>(arrive(QStringLiteral("startCalibration"), {}),
                       [this] { return SimulatedDevice::startCalibration(); });
}

QCoro::Task<DeviceResult<QJsonObject>> RecordingDevice::pollCalibration() {
    return reply<QJsonObject>(arrive(QStringLiteral("pollCalibration"), {}),
                              [this] { return SimulatedDevice::pollCalibration(); });
}

} // namespace vesk::test
