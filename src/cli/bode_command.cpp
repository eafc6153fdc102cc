// bode: the frequency-response sweep, through the same controller as the window's screen: the
// generator steps a sine from --from to --to, both inputs are measured against each other, and the
// device gets its settings back at the end. Written as the screen's CSV.

#include "commands.h"

#include "device/instrument_values.h"
#include "response/sweep_controller.h"
#include "response/sweep_csv.h"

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

QCoro::Task<int> runBode(Session& session, const QCommandLineParser& parser) {
    const SweepSettings settings = sweepSettingsOf(parser);
    const QString output = parser.value(QStringLiteral("output"));

    SweepController sweep(session.device());
    QObject::connect(&sweep, &SweepController::pointMeasured, &session, [&sweep, &session] {
        const SweepProgress p = sweep.progress();
        QString line = QStringLiteral("point %1 of %2").arg(p.done).arg(p.total);
        if (p.secondsLeft)
            line += QStringLiteral(", about %1 s left").arg(std::lround(std::ceil(*p.secondsLeft)));
        session.progress(line);
    });
    // Ctrl+C ends the sweep after the request in flight; the settings still go back and the
    // points so far are written.
    session.endsCleanly = true;
    QObject::connect(&session, &Session::interruptRequested, &sweep, &SweepController::stop);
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
            QStringLiteral("[--from HZ] [--to HZ] [--points N] [--average K] [--output FILE|-]"),
            QStringLiteral(
                "the frequency-response sweep: gain and phase of CH2 against CH1\n"
                "The generator plays a sine at N frequencies spaced evenly on a logarithmic scale\n"
                "from --from to --to (both within the generator's 0.3 Hz to 15258 Hz), each point\n"
                "averaging K frames, ranged as the window's sweep ranges it. Written as CSV with\n"
                "the header frequency_hz,gain_db,phase_deg,gain_uncertainty_db,\n"
                "phase_uncertainty_deg,flag. The generator's, time base's, gains' and channels'\n"
                "settings are put back afterwards. Ctrl+C stops the sweep cleanly and writes the\n"
                "points measured so far."),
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
                };
            },
            runBode};
}

} // namespace vesk::cli
