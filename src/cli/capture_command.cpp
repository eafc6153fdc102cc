// capture: frames as the trace CSV that the oscilloscope's save writes; measure: the statistics
// strip's values of each channel.

#include "acquisition.h"
#include "commands.h"

#include "scope/csv_export.h"
#include "scope/measurements.h"
#include "session/export_frame.h"
#include "session/float_wav.h"
#include "session/sigrok_session.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace vesk::cli {

namespace {

// The frame as the save writes it; with several frames a first column numbers them from 1.
QString frameCsv(const ScopeState& state, std::optional<int> frameNumber) {
    const QString text = toCsvText(buildCsvDocument(state));
    if (!frameNumber)
        return text;
    QStringList lines = text.split(QStringLiteral("\r\n"));
    const QString header = QStringLiteral("Frame,") + lines.takeFirst();
    const QString prefix = QString::number(*frameNumber) + QLatin1Char(',');
    for (QString& line : lines)
        line.prepend(prefix);
    return (*frameNumber == 1 ? header + QStringLiteral("\r\n") : QString()) +
           lines.join(QStringLiteral("\r\n"));
}

QCoro::Task<int> runCapture(Session& session, const QCommandLineParser& parser) {
    const CaptureOptions options = readCaptureOptions(parser);
    const QString format = parser.isSet(QStringLiteral("format"))
                               ? parser.value(QStringLiteral("format")).trimmed().toLower()
                               : QStringLiteral("csv");
    const bool csvFormat = format == QLatin1String("csv");
    if (!csvFormat && format != QLatin1String("sr") && format != QLatin1String("wav"))
        throw UsageError(QStringLiteral("--format takes csv, sr or wav, not '%1'").arg(format));
    // A sigrok session and a WAV hold one capture each: frames one after another would read as
    // one continuous signal, which they are not.
    if (!csvFormat && options.frames != 1)
        throw UsageError(QStringLiteral("--format %1 writes one frame (--frames 1)").arg(format));
    const QString output = parser.value(QStringLiteral("output"));

    Acquisition acquisition(session, options);
    co_await acquisition.prepare();
    if (!csvFormat) {
        co_await acquisition.nextFrame();
        const ExportFrame frame = exportFrameOf(acquisition.state());
        if (format == QLatin1String("wav")) {
            writeOutput(session, output, floatWav(frame));
            co_return exitDone;
        }
        const std::optional<QByteArray> archive = sigrokSession(frame);
        if (!archive)
            throw Failure(QStringLiteral("the sigrok session could not be written"));
        writeOutput(session, output, *archive);
        co_return exitDone;
    }
    QString csv;
    for (int frame = 1; frame <= options.frames; ++frame) {
        co_await acquisition.nextFrame();
        if (frame > 1)
            csv += QStringLiteral("\r\n");
        csv += frameCsv(acquisition.state(),
                        options.frames > 1 ? std::optional<int>(frame) : std::nullopt);
        session.progress(QStringLiteral("frame %1 of %2").arg(frame).arg(options.frames));
    }
    writeOutput(session, output, csv.toUtf8());
    co_return exitDone;
}

// The eight values of a channel, as the strip computes them; none where it shows "---".
struct ChannelValues {
    std::array<std::optional<double>, 8> values;
};

constexpr std::array<MeasureType, 8> measureOrder{
    MeasureType::freq, MeasureType::period, MeasureType::duty, MeasureType::pp,
    MeasureType::avg,  MeasureType::rms,    MeasureType::max,  MeasureType::min};
const std::array<const char*, 8> jsonKeys{"frequency_hz", "period_s", "duty_percent", "vpp",
                                          "vavg",         "vrms",     "vmax",         "vmin"};

std::optional<double> valueOf(MeasureType type, const TraceStats& stats,
                              const std::optional<CycleMeasurement>& cycles) {
    if (statText(type, stats, cycles) == QLatin1String("---"))
        return std::nullopt;
    switch (type) {
    case MeasureType::freq:
        return 1 / cycles->period;
    case MeasureType::period:
        return cycles->period;
    case MeasureType::duty:
        return cycles->duty * 100;
    default:
        return statOf(stats, type);
    }
}

ChannelValues channelValues(const ScopeState& state, int channel) {
    const FrameCycles cycles = frameCycles(state);
    const TraceStats stats = getStats(channel == 1 ? state.ch1Trace : state.ch2Trace);
    ChannelValues out;
    for (std::size_t i = 0; i < measureOrder.size(); ++i)
        out.values[i] = valueOf(measureOrder[i], stats, channel == 1 ? cycles.ch1 : cycles.ch2);
    return out;
}

QJsonValue number(std::optional<double> value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

struct Summary {
    std::optional<double> mean, std;
    int n = 0;
};

Summary summarize(const std::vector<std::optional<double>>& values) {
    Summary s;
    double sum = 0;
    for (const auto& v : values)
        if (v) {
            sum += *v;
            ++s.n;
        }
    if (s.n == 0)
        return s;
    s.mean = sum / s.n;
    double squares = 0;
    for (const auto& v : values)
        if (v)
            squares += (*v - *s.mean) * (*v - *s.mean);
    // The sample standard deviation: the frames are a sample of the signal.
    s.std = s.n > 1 ? std::sqrt(squares / (s.n - 1)) : 0.0;
    return s;
}

QCoro::Task<int> runMeasure(Session& session, const QCommandLineParser& parser) {
    const CaptureOptions options = readCaptureOptions(parser);
    Acquisition acquisition(session, options);
    co_await acquisition.prepare();
    // [channel][value][frame]
    std::array<std::array<std::vector<std::optional<double>>, 8>, 2> taken;
    for (int frame = 1; frame <= options.frames; ++frame) {
        co_await acquisition.nextFrame();
        for (int channel : {1, 2}) {
            const ChannelValues values = channelValues(acquisition.state(), channel);
            for (std::size_t i = 0; i < 8; ++i)
                taken[channel - 1][i].push_back(values.values[i]);
        }
        session.progress(QStringLiteral("frame %1 of %2").arg(frame).arg(options.frames));
    }
    const bool several = options.frames > 1;
    if (session.json()) {
        QJsonObject all;
        for (int channel : {1, 2}) {
            QJsonObject values;
            for (std::size_t i = 0; i < 8; ++i) {
                const auto& series = taken[channel - 1][i];
                if (!several) {
                    values.insert(QLatin1String(jsonKeys[i]), number(series.front()));
                    continue;
                }
                const Summary s = summarize(series);
                values.insert(
                    QLatin1String(jsonKeys[i]),
                    QJsonObject{{"mean", number(s.mean)}, {"std", number(s.std)}, {"n", s.n}});
            }
            all.insert(QStringLiteral("ch%1").arg(channel), values);
        }
        session.print(QJsonDocument(all).toJson(QJsonDocument::Compact) + '\n');
        co_return exitDone;
    }
    // A table in the strip's own words and units: the last frame, or the mean of the frames.
    QString table = QStringLiteral("%1  %2  %3\n")
                        .arg(QString().leftJustified(6), QStringLiteral("CH1").leftJustified(18),
                             QStringLiteral("CH2"));
    for (std::size_t i = 0; i < 8; ++i) {
        QString row = statName(measureOrder[i]).leftJustified(6);
        for (int channel : {1, 2}) {
            const Summary s = summarize(taken[channel - 1][i]);
            QString cell = QStringLiteral("---");
            if (s.mean) {
                TraceStats stats;
                std::optional<CycleMeasurement> cycles;
                const MeasureType type = measureOrder[i];
                if (type == MeasureType::freq)
                    cycles = CycleMeasurement{1 / *s.mean, 0};
                else if (type == MeasureType::period)
                    cycles = CycleMeasurement{*s.mean, 0};
                else if (type == MeasureType::duty)
                    cycles = CycleMeasurement{1, *s.mean / 100};
                else {
                    stats = TraceStats{*s.mean, *s.mean, *s.mean, *s.mean, *s.mean, 1};
                }
                cell = statText(type, stats, cycles);
                if (several)
                    cell += QStringLiteral(" (n %1)").arg(s.n);
            }
            row += QStringLiteral("  ") + (channel == 1 ? cell.leftJustified(18) : cell);
        }
        table += row + QLatin1Char('\n');
    }
    session.print(table.toUtf8());
    co_return exitDone;
}

} // namespace

Command captureCommand() {
    return {QStringLiteral("capture"),
            captureSynopsis() + QStringLiteral(" [--format csv|sr|wav] [--output FILE|-]"),
            QStringLiteral(
                "frames as the oscilloscope takes them, as the trace CSV\n"
                "Each frame is the 512 samples of both channels in volts, as the oscilloscope's\n"
                "CSV save writes them; with --frames above 1 a first column Frame numbers them\n"
                "from 1 and the time starts again at 0 in each frame."),
            [] {
                auto options = captureOptionList();
                options << QCommandLineOption{QStringLiteral("format"),
                                              QStringLiteral(
                                                  "csv, sr (a sigrok session) or wav (32-bit "
                                                  "float); sr and wav take one frame"),
                                              QStringLiteral("FORMAT")}
                        << QCommandLineOption{{QStringLiteral("o"), QStringLiteral("output")},
                                              QStringLiteral("the file to write, - for standard "
                                                             "output (the default)"),
                                              QStringLiteral("FILE")};
                return options;
            },
            runCapture};
}

Command measureCommand() {
    return {QStringLiteral("measure"), captureSynopsis(),
            QStringLiteral(
                "Freq, Period, Duty, Vpp, Vavg, Vrms, Vmax and Vmin of each channel\n"
                "The values the statistics strip shows, of the last frame; with --frames above\n"
                "1 their mean (with --json: mean, std and n, n counting the frames that had a\n"
                "value). JSON has null where the strip shows \"---\"."),
            captureOptionList, runMeasure};
}

} // namespace vesk::cli
