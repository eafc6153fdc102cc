// The frequency-response sweep as remote control drives it: its settings, running and aborting
// it, its points, and the through calibration kept for the device that corrects it.

#include "remote/scpi_call.h"

#include "device/instrument_values.h"
#include "remote/scpi_instrument.h"
#include "response/through_calibration_file.h"

#include <QPointer>

namespace vesk::scpi {

namespace {

// The flags of a point as the bits of one whole number, in the order the CSV names them.
int flagBits(const PointFlags& f) {
    const bool bits[] = {f.clipCh1, f.clipCh2, f.smallCh1, f.smallCh2, f.notSine, f.fewPeriods};
    int value = 0;
    for (std::size_t k = 0; k < std::size(bits); ++k)
        value |= bits[k] ? 1 << k : 0;
    return value;
}

} // namespace

// Tag 0: the start frequency; 1: the stop frequency; 2: the points; 3: the frames a point.
QCoro::Task<Interpreter::Answer> Interpreter::setSweepValue(Call& call) {
    const bool frequency = call.tag <= 1;
    const Number number =
        readNumber(call.argument(0), frequency ? NumberUnit::hertz : NumberUnit::none);
    if (const Error* error = std::get_if<Error>(&number))
        co_return call.fail(error->code, error->detail);
    const double value = std::get<double>(number);
    SweepSettings& settings = instrument_.sweepSettings;
    if (frequency) {
        if (!within(value, generatorMinFrequency, generatorMaxFrequency))
            co_return call.fail(ErrorCode::dataOutOfRange,
                                outside(generatorMinFrequency, generatorMaxFrequency, "Hz"));
        (call.tag == 0 ? settings.startHz : settings.stopHz) =
            std::clamp(value, generatorMinFrequency, generatorMaxFrequency);
        co_return std::nullopt;
    }
    // A count is rounded, as the standard reads a decimal where a whole number goes.
    const bool points = call.tag == 2;
    const int lowest = points ? minSweepPoints : 1;
    const int highest = points ? maxSweepPoints : maxFramesPerPoint;
    const double rounded = std::round(value);
    if (!(rounded >= lowest && rounded <= highest))
        co_return call.fail(ErrorCode::dataOutOfRange,
                            QStringLiteral("it takes %1 to %2").arg(lowest).arg(highest));
    (points ? settings.points : settings.framesPerPoint) = static_cast<int>(rounded);
    co_return std::nullopt;
}

QCoro::Task<Interpreter::Answer> Interpreter::sweepValue(Call& call) {
    const SweepSettings& settings = instrument_.sweepSettings;
    switch (call.tag) {
    case 0:
        co_return nr3(settings.startHz);
    case 1:
        co_return nr3(settings.stopHz);
    case 2:
        co_return QByteArray::number(settings.points);
    default:
        co_return QByteArray::number(settings.framesPerPoint);
    }
}

QCoro::Task<Interpreter::Answer> Interpreter::startSweep(Call& call) {
    QPointer<Interpreter> self(this);
    // Each value was held to its range when set; together the start must still be below the
    // stop.
    if (const auto problem = sweepSettingsProblem(instrument_.sweepSettings))
        co_return call.fail(ErrorCode::settingsConflict, *problem);
    // Corrected for the calibration kept for the device, read afresh each time: the window or
    // another client may have calibrated since. A status that cannot be read fails the sweep
    // itself, which reads it first.
    auto reading = instrument_.serialNumber();
    const DeviceResult<QString> serial = co_await std::move(reading);
    if (!self)
        co_return std::nullopt;
    std::optional<ThroughCalibration> correction;
    if (serial && !serial->isEmpty()) {
        const ThroughCalibrationStore::Loaded kept = ThroughCalibrationStore::load(*serial);
        if (!kept.problem.isEmpty())
            instrument_.log(unusableCalibrationNotice(kept.problem));
        correction = kept.calibration;
    }
    // The sweep goes on by itself; *OPC? answers once it has ended.
    sweepFor(call.session, std::move(correction));
    co_return std::nullopt;
}

QCoro::Task<> Interpreter::sweepFor(std::weak_ptr<Session> client,
                                    std::optional<ThroughCalibration> correction) {
    QPointer<Interpreter> self(this);
    auto running = instrument_.runSweep(std::move(correction));
    const SweepOutcome outcome = co_await std::move(running);
    if (!self || (outcome.end != SweepEnd::failed && outcome.end != SweepEnd::refused))
        co_return;
    if (const auto target = client.lock())
        target->push({outcome.end == SweepEnd::failed ? ErrorCode::hardwareError
                                                      : ErrorCode::settingsConflict,
                      QStringLiteral("the sweep stopped: %1").arg(outcome.reason)});
}

QCoro::Task<std::optional<QString>> Interpreter::serialFor(Call& call) {
    QPointer<Interpreter> self(this);
    auto reading = instrument_.serialNumber();
    const DeviceResult<QString> serial = co_await std::move(reading);
    if (!self)
        co_return std::nullopt;
    if (!serial) {
        call.fail(ErrorCode::hardwareError,
                  QStringLiteral("the device's serial number could not be read: %1")
                      .arg(serial.failure().plainReason()));
        co_return std::nullopt;
    }
    co_return *serial;
}

QCoro::Task<Interpreter::Answer> Interpreter::startCalibration(Call& call) {
    QPointer<Interpreter> self(this);
    if (const auto problem = sweepSettingsProblem(instrument_.sweepSettings))
        co_return call.fail(ErrorCode::settingsConflict, *problem);
    auto reading = serialFor(call);
    const std::optional<QString> serial = co_await std::move(reading);
    if (!self || !serial)
        co_return std::nullopt;
    // Kept for nothing longer than this server runs, it would be lost on the next start.
    if (serial->isEmpty())
        co_return call.fail(ErrorCode::executionError,
                            QStringLiteral("the device gives no serial number to keep a "
                                           "calibration under"));
    // As the sweep, it goes on by itself and *OPC? answers once it has ended.
    calibrateFor(call.session, *serial);
    co_return std::nullopt;
}

QCoro::Task<> Interpreter::calibrateFor(std::weak_ptr<Session> client, QString serial) {
    QPointer<Interpreter> self(this);
    auto running = instrument_.runCalibration();
    const CalibrationRun run = co_await std::move(running);
    if (!self)
        co_return;
    const auto target = client.lock();
    const auto tell = [&target](ErrorCode code, const QString& detail) {
        if (target)
            target->push({code, detail});
    };
    switch (run.outcome.end) {
    case SweepEnd::failed:
        tell(ErrorCode::hardwareError,
             QStringLiteral("the calibration sweep stopped: %1").arg(run.outcome.reason));
        co_return;
    case SweepEnd::refused:
        tell(ErrorCode::settingsConflict,
             QStringLiteral("the calibration sweep stopped: %1").arg(run.outcome.reason));
        co_return;
    case SweepEnd::stopped: // aborted: the calibration kept stays as it was
        co_return;
    case SweepEnd::completed:
        break;
    }
    // Points that are no through connection leave the calibration kept as it was.
    if (const auto* why = std::get_if<QString>(&run.calibration)) {
        tell(ErrorCode::executionError, *why);
        co_return;
    }
    if (const auto error =
            ThroughCalibrationStore::save(serial, std::get<ThroughCalibration>(run.calibration))) {
        tell(ErrorCode::executionError,
             QStringLiteral("the calibration cannot be kept: %1").arg(*error));
        co_return;
    }
    instrument_.log(QStringLiteral("the through calibration is kept in %1")
                        .arg(ThroughCalibrationStore::pathFor(serial)));
}

QCoro::Task<Interpreter::Answer> Interpreter::calibrationInUse(Call& call) {
    QPointer<Interpreter> self(this);
    auto reading = serialFor(call);
    const std::optional<QString> serial = co_await std::move(reading);
    if (!self)
        co_return std::nullopt;
    // What the next :FRES:RUN corrects for: a calibration kept and readable.
    const bool inUse =
        serial && !serial->isEmpty() && ThroughCalibrationStore::load(*serial).calibration;
    co_return inUse ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

QCoro::Task<Interpreter::Answer> Interpreter::clearCalibration(Call& call) {
    QPointer<Interpreter> self(this);
    auto reading = serialFor(call);
    const std::optional<QString> serial = co_await std::move(reading);
    if (!self || !serial || serial->isEmpty())
        co_return std::nullopt;
    if (const auto error = ThroughCalibrationStore::clear(*serial))
        call.fail(ErrorCode::executionError,
                  QStringLiteral("the kept calibration cannot be removed: %1").arg(*error));
    co_return std::nullopt;
}

QCoro::Task<Interpreter::Answer> Interpreter::abortSweep(Call&) {
    instrument_.stopSweep();
    co_return std::nullopt;
}

QCoro::Task<Interpreter::Answer> Interpreter::sweepData(Call& call) {
    const std::vector<ResponsePoint>& points = instrument_.sweep().points();
    if (points.empty()) {
        call.fail(ErrorCode::dataStale, QStringLiteral("no point of a sweep is measured"));
        co_return QByteArray();
    }
    // Six values a point, in the order of the CSV's columns; the flags as bits.
    QByteArray text;
    text.reserve(static_cast<qsizetype>(points.size() * 72));
    for (const ResponsePoint& p : points) {
        if (!text.isEmpty())
            text += ',';
        text += nr3(p.frequencyHz) + ',' + nr3(p.gainDb) + ',' + nr3(p.phaseDeg) + ',' +
                nr3(p.gainSdDb) + ',' + nr3(p.phaseSdDeg) + ',' +
                QByteArray::number(flagBits(p.flags));
    }
    co_return text;
}

} // namespace vesk::scpi
