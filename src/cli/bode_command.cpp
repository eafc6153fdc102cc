// bode: the frequency-response sweep, through the same controller as the window's screen: the
// generator steps a sine from --from to --to, both inputs are measured against each other, and the
// device gets its settings back at the end. Written as the screen's CSV, corrected for the through
// calibration kept for the device as the screen corrects it; --calibrate takes that calibration
// and --clear-calibration removes it.

#include "commands.h"

#include "device/instrument_values.h"
#include "response/sweep_controller.h"
#include "response/sweep_csv.h"
#include "response/through_calibration_file.h"

#include <QFile>

#include <cmath>

namespace vesk::cli {

namespace {

// Each value on its own first, so that the refusal names the option that is wrong; then the
// values together (the start below the stop).
SweepSettings sweepSettingsOf(const QCommandLineParser& parser) {
    SweepSettings settings;
    const auto check = [](const QString& option, const SweepSettings& probe) {
        if (const auto problem = sweepSettingsProblem(probe))
            throw UsageError(option + QStringLiteral(": ") + *problem);
    };
    if (parser.isSet(QStringLiteral("from"))) {
        SweepSettings probe;
        probe.startHz = doubleOption(parser, QStringLiteral("from"));
        probe.stopHz = generatorMaxFrequency;
        check(QStringLiteral("--from"), probe);
        settings.startHz = probe.startHz;
    }
    if (parser.isSet(QStringLiteral("to"))) {
        SweepSettings probe;
        probe.startHz = generatorMinFrequency;
        probe.stopHz = doubleOption(parser, QStringLiteral("to"));
        check(QStringLiteral("--to"), probe);
        settings.stopHz = probe.stopHz;
    }
    if (parser.isSet(QStringLiteral("points"))) {
        SweepSettings probe;
        probe.points = positiveIntOption(parser, QStringLiteral("points"));
        check(QStringLiteral("--points"), probe);
        settings.points = probe.points;
    }
    if (parser.isSet(QStringLiteral("average"))) {
        SweepSettings probe;
        probe.framesPerPoint = positiveIntOption(parser, QStringLiteral("average"));
        check(QStringLiteral("--average"), probe);
        settings.framesPerPoint = probe.framesPerPoint;
    }
    check(QStringLiteral("--from, --to"), settings);
    return settings;
}

// One of --calibrate, --clear-calibration and --uncorrected at most, and only with the options
// that mean something to it.
void checkModes(const QCommandLineParser& parser) {
    const QString calibrate = QStringLiteral("calibrate");
    const QString clear = QStringLiteral("clear-calibration");
    const QString uncorrected = QStringLiteral("uncorrected");
    const auto refuse = [&parser](const QString& mode, const QStringList& others) {
        if (!parser.isSet(mode))
            return;
        for (const QString& other : others)
            if (parser.isSet(other))
                throw UsageError(QStringLiteral("--%1 does not go with --%2").arg(mode, other));
    };
    refuse(clear, {calibrate, uncorrected, QStringLiteral("from"), QStringLiteral("to"),
                   QStringLiteral("points"), QStringLiteral("average"), QStringLiteral("output")});
    refuse(calibrate, {uncorrected, QStringLiteral("output")});
}

// The device's serial number, which the calibration is kept under.
QCoro::Task<QString> serialOf(Session& session) {
    auto reading = session.device()->serialNumber();
    const DeviceResult<QString> serial = co_await std::move(reading);
    if (!serial)
        session.fail(serial.failure());
    co_return *serial;
}

QString dateText(const ThroughCalibration& calibration) {
    return calibration.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QCoro::Task<int> clearCalibration(Session& session) {
    auto reading = serialOf(session);
    const QString serial = co_await std::move(reading);
    const QString path = ThroughCalibrationStore::pathFor(serial);
    if (path.isEmpty() || !QFile::exists(path)) {
        session.print("no through calibration is kept for this device\n");
        co_return exitDone;
    }
    if (const auto error = ThroughCalibrationStore::clear(serial))
        throw Failure(QStringLiteral("cannot remove %1: %2").arg(path, *error));
    session.print(
        QStringLiteral("removed the through calibration kept in %1\n").arg(path).toUtf8());
    co_return exitDone;
}

void showProgressOf(SweepController& sweep, Session& session) {
    QObject::connect(&sweep, &SweepController::pointMeasured, &session, [&sweep, &session] {
        const SweepProgress p = sweep.progress();
        QString line = QStringLiteral("point %1 of %2").arg(p.done).arg(p.total);
        if (p.secondsLeft)
            line += QStringLiteral(", about %1 s left").arg(std::lround(std::ceil(*p.secondsLeft)));
        session.progress(line);
    });
    // Ctrl+C ends the sweep after the request in flight; the settings still go back.
    session.endsCleanly = true;
    QObject::connect(&session, &Session::interruptRequested, &sweep, &SweepController::stop);
}

// The calibration sweep, kept as the screen keeps it: the same sweep and the same checks of its
// points; what the points do not make a calibration of leaves the one kept as it was.
QCoro::Task<int> calibrate(Session& session, const SweepSettings& settings) {
    auto reading = serialOf(session);
    const QString serial = co_await std::move(reading);
    // The program ends with the sweep: a calibration not kept would be lost with it.
    if (ThroughCalibrationStore::pathFor(serial).isEmpty())
        throw Failure(serial.isEmpty()
                          ? QStringLiteral("the device gives no serial number to keep a "
                                           "calibration under")
                          : QStringLiteral("there is no data folder to keep a calibration in"));
    SweepController sweep(session.device());
    showProgressOf(sweep, session);
    session.progress(QStringLiteral("calibrating: CH1 and CH2 both on the generator's output"));
    auto running = sweep.calibrate(settings);
    if (session.interrupted())
        sweep.stop();
    const CalibrationRun run = co_await std::move(running);
    switch (run.outcome.end) {
    case SweepEnd::failed:
        if (run.outcome.failure)
            session.fail(*run.outcome.failure);
        throw Failure(run.outcome.reason);
    case SweepEnd::refused:
        throw Failure(run.outcome.reason);
    case SweepEnd::stopped:
        throw Failure(QStringLiteral("calibration stopped; the calibration kept is as it was"));
    case SweepEnd::completed:
        break;
    }
    if (const auto* why = std::get_if<QString>(&run.calibration))
        throw Failure(*why);
    const ThroughCalibration& taken = std::get<ThroughCalibration>(run.calibration);
    if (const auto error = ThroughCalibrationStore::save(serial, taken))
        throw Failure(QStringLiteral("the calibration cannot be kept: %1").arg(*error));
    session.print(QStringLiteral("calibrated on %1, kept in %2\n")
                      .arg(dateText(taken), ThroughCalibrationStore::pathFor(serial))
                      .toUtf8());
    co_return exitDone;
}

QCoro::Task<int> runBode(Session& session, const QCommandLineParser& parser) {
    checkModes(parser);
    if (parser.isSet(QStringLiteral("clear-calibration"))) {
        auto clearing = clearCalibration(session);
        co_return co_await std::move(clearing);
    }
    const SweepSettings settings = sweepSettingsOf(parser);
    if (parser.isSet(QStringLiteral("calibrate"))) {
        auto calibrating = calibrate(session, settings);
        co_return co_await std::move(calibrating);
    }
    const QString output = parser.value(QStringLiteral("output"));

    SweepController sweep(session.device());
    if (!parser.isSet(QStringLiteral("uncorrected"))) {
        auto reading = serialOf(session);
        const QString serial = co_await std::move(reading);
        const ThroughCalibrationStore::Loaded kept = ThroughCalibrationStore::load(serial);
        // Said even without progress: the numbers are not what a script expects.
        if (!kept.problem.isEmpty())
            session.warn(unusableCalibrationNotice(kept.problem));
        if (kept.calibration)
            session.progress(QStringLiteral("Corrected by the through calibration of %1")
                                 .arg(dateText(*kept.calibration)));
        sweep.setCalibration(kept.calibration);
    }
    // Interrupted, the points so far are written.
    showProgressOf(sweep, session);
    auto running = sweep.run(settings);
    if (session.interrupted())
        sweep.stop();
    const SweepOutcome outcome = co_await std::move(running);
    if (outcome.end == SweepEnd::refused)
        throw Failure(outcome.reason);
    if (outcome.end != SweepEnd::failed || !sweep.points().empty())
        writeOutput(session, output, sweepCsv(sweep.points()).toUtf8());
    if (outcome.end == SweepEnd::failed) {
        if (outcome.failure)
            session.fail(*outcome.failure);
        throw Failure(outcome.reason);
    }
    co_return exitDone;
}

} // namespace

Command bodeCommand() {
    return {QStringLiteral("bode"),
            QStringLiteral("[--from HZ] [--to HZ] [--points N] [--average K] [--output FILE|-] "
                           "[--uncorrected | --calibrate | --clear-calibration]"),
            QStringLiteral(
                "the frequency-response sweep: gain and phase of CH2 against CH1\n"
                "The generator plays a sine at N frequencies spaced evenly on a logarithmic scale\n"
                "from --from to --to (both within the generator's 0.3 Hz to 15258 Hz), each point\n"
                "averaging K frames, ranged as the window's sweep ranges it. Written as CSV with\n"
                "the header frequency_hz,gain_db,phase_deg,gain_uncertainty_db,\n"
                "phase_uncertainty_deg,flag. The generator's, time base's, gains' and channels'\n"
                "settings are put back afterwards. Ctrl+C stops the sweep cleanly and writes the\n"
                "points measured so far.\n"
                "The sweep is corrected for the through calibration kept for the device's serial\n"
                "number, the window's and this program's alike (a kept file that cannot be used\n"
                "is said on standard error, and the sweep runs uncorrected). --calibrate takes\n"
                "it: with CH1 and CH2 both connected to the generator's output, the sweep\n"
                "measures how the inputs differ and keeps that; points that are no through\n"
                "connection keep the calibration as it was and end with exit status 1."),
            [] {
                return QList<QCommandLineOption>{
                    {QStringLiteral("from"), QStringLiteral("the first frequency (default 10)"),
                     QStringLiteral("HZ")},
                    {QStringLiteral("to"), QStringLiteral("the last frequency (default 10000)"),
                     QStringLiteral("HZ")},
                    {QStringLiteral("points"),
                     QStringLiteral("how many frequencies, 2 to 1000 (default 50)"),
                     QStringLiteral("N")},
                    {QStringLiteral("average"),
                     QStringLiteral("frames averaged a point, 1 to 64 (default 1)"),
                     QStringLiteral("K")},
                    {{QStringLiteral("o"), QStringLiteral("output")},
                     QStringLiteral("the file to write, - for standard output (the default)"),
                     QStringLiteral("FILE")},
                    {QStringLiteral("uncorrected"),
                     QStringLiteral("the points as the inputs read them, without the calibration")},
                    {QStringLiteral("calibrate"),
                     QStringLiteral("run the through calibration (both inputs on the generator) "
                                    "and keep it")},
                    {QStringLiteral("clear-calibration"),
                     QStringLiteral("remove the calibration kept for the device")},
                };
            },
            runBode};
}

} // namespace vesk::cli
