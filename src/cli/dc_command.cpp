// dc: the multimeter's readings of both channels and the resistance, written as its data log
// writes them: the same header and rows, each row whole, synced to the disk every second.

#include "commands.h"

#include "common/clock.h"
#include "common/latch.h"
#include "common/save_file.h"
#include "multimeter/dc_feed.h"
#include "multimeter/dc_recorder.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>

#include <cmath>
#include <cstdio>

namespace vesk::cli {

namespace {

// The device takes a DC reading at most every 200 ms.
constexpr double shortestInterval = DcFeed::spacingMs / 1000.0;

// Waits the time, or less when the user interrupts.
QCoro::Task<> waitOrInterrupt(Session& session, qint64 ms) {
    if (ms <= 0 || session.interrupted())
        co_return;
    Latch done;
    auto timer = Scheduler::current().createTimer();
    QObject::connect(timer.get(), &Timer::timeout, &done, &Latch::fire);
    QObject::connect(&session, &Session::interruptRequested, &done, &Latch::fire);
    timer->setSingleShot(true);
    timer->start(static_cast<int>(std::min<qint64>(ms, 1 << 30)));
    co_await done.wait();
}

// Each line in one write on an unbuffered file, as the data log writes it: a reader never sees
// half a row.
void writeLine(QFile& file, const QString& line) {
    const QByteArray bytes = line.toUtf8() + "\r\n";
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            throw Failure(
                QStringLiteral("cannot write %1: %2").arg(file.fileName(), fileErrorReason(file)));
        written += n;
    }
}

QCoro::Task<int> runDc(Session& session, const QCommandLineParser& parser) {
    const bool hasCount = parser.isSet(QStringLiteral("count"));
    const bool hasDuration = parser.isSet(QStringLiteral("duration"));
    if (hasCount && hasDuration)
        throw UsageError(QStringLiteral("give --count or --duration, not both"));
    const std::optional<int> count =
        hasCount ? std::optional(positiveIntOption(parser, QStringLiteral("count"))) : std::nullopt;
    const std::optional<double> duration =
        hasDuration ? std::optional(secondsOption(parser, QStringLiteral("duration")))
                    : std::nullopt;
    const double interval = parser.isSet(QStringLiteral("interval"))
                                ? secondsOption(parser, QStringLiteral("interval"))
                                : 1.0;
    if (interval < shortestInterval)
        throw UsageError(QStringLiteral("--interval takes at least 0.2 s (the device's DC rate)"));
    const QString output = parser.value(QStringLiteral("output"));

    const auto device = session.device();
    auto reading = device->fetchParams();
    const DeviceResult<DeviceParams> params = co_await std::move(reading);
    if (!params)
        session.fail(params.failure());

    QFile file;
    const bool toStdout = output.isEmpty() || output == QLatin1String("-");
    const bool opened =
        toStdout ? file.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered)
                 : (file.setFileName(output),
                    file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    if (!opened)
        throw Failure(QStringLiteral("cannot write %1: %2").arg(output, fileErrorReason(file)));

    // The multimeter's own range while it reads: the largest, as its readings open with; the
    // oscilloscope's gains are put back afterwards.
    const std::optional<GainStep> saved[2] = {DeviceParams::gainStep(params->ch1Pga),
                                              DeviceParams::gainStep(params->ch2Pga)};
    for (int channel : {1, 2}) {
        auto setting = device->setVerticalGain(channel, *GainStep::fromIndex(0));
        const DeviceResult<Done> set = co_await std::move(setting);
        if (!set)
            session.fail(set.failure());
    }

    session.endsCleanly = true;
    std::optional<QString> failed;
    try {
        writeLine(file, DcRecorder::header(MainView::multimeter));
        QElapsedTimer running, sinceSync;
        running.start();
        sinceSync.start();
        int rows = 0;
        bool waiting = false;
        while (!session.interrupted() && (!count || rows < *count) &&
               (!duration || running.elapsed() < static_cast<qint64>(*duration * 1000))) {
            const qint64 startedMs = running.elapsed();
            auto asking = device->fetchDC();
            const DeviceResult<DcReading> dc = co_await std::move(asking);
            if (dc) {
                if (waiting)
                    session.warn(QStringLiteral("the device answers again"));
                waiting = false;
                writeLine(file,
                          DcRecorder::row(MainView::multimeter, QDateTime::currentDateTime(), *dc));
                ++rows;
                session.progress(QStringLiteral("%1 rows").arg(rows));
            } else if (!waiting) {
                // A dropout leaves a gap in the rows; the log goes on when the device is back.
                waiting = true;
                session.warn(QStringLiteral("no reading from the device (%1); waiting for it")
                                 .arg(dc.failure().plainReason()));
            }
            if (sinceSync.elapsed() >= DcRecorder::syncIntervalMs) {
                sinceSync.restart();
                if (const auto error = syncToDisk(file))
                    throw Failure(QStringLiteral("cannot write %1: %2").arg(output, *error));
            }
            if ((!count || rows < *count))
                co_await waitOrInterrupt(session, startedMs + static_cast<qint64>(interval * 1000) -
                                                      running.elapsed());
        }
        if (const auto error = syncToDisk(file))
            throw Failure(QStringLiteral("cannot write %1: %2").arg(output, *error));
    } catch (const Failure& failure) {
        failed = QString::fromStdString(failure.what());
    }
    file.close();
    for (int channel : {1, 2}) {
        if (!saved[channel - 1])
            continue;
        auto setting = device->setVerticalGain(channel, *saved[channel - 1]);
        const DeviceResult<Done> set = co_await std::move(setting);
        if (!set && !failed)
            failed = session.address() +
                     QStringLiteral(": the oscilloscope's gain was not put "
                                    "back: ") +
                     set.failure().plainReason();
    }
    if (failed)
        throw Failure(*failed);
    co_return exitDone;
}

} // namespace

Command dcCommand() {
    return {QStringLiteral("dc"),
            QStringLiteral("[--count N | --duration 10h] [--interval S] [--output FILE|-]"),
            QStringLiteral(
                "DC readings of both channels and the resistance, as the data log writes them\n"
                "Header time,CH1 (V),CH2 (V),R (ohm), one row a reading with the local time in\n"
                "ISO 8601 (milliseconds and the offset from UTC), synced to the disk every\n"
                "second. The multimeter's range is set while it runs and the oscilloscope's gains\n"
                "are put back afterwards. Without --count or --duration it runs until Ctrl+C,\n"
                "which ends it cleanly."),
            [] {
                return QList<QCommandLineOption>{
                    {QStringLiteral("count"), QStringLiteral("stop after N readings"),
                     QStringLiteral("N")},
                    {QStringLiteral("duration"),
                     QStringLiteral("stop after this time (\"90\", \"15m\", \"10h\")"),
                     QStringLiteral("T")},
                    {QStringLiteral("interval"),
                     QStringLiteral("seconds between readings, at least 0.2 (default 1)"),
                     QStringLiteral("S")},
                    {{QStringLiteral("o"), QStringLiteral("output")},
                     QStringLiteral("the file to write, - for standard output (the default)"),
                     QStringLiteral("FILE")},
                };
            },
            runDc};
}

} // namespace vesk::cli
