// The command-line program as a script runs it: its output byte for byte, what it sends to the
// device, and its exit status, against the test suite's fake device and the demo.

#include "fake_device.h"
#include "frame_builder.h"
#include "sweep_csv_rows.h"

#include "device/endpoints.h"
#include "device/scope_tables.h"
#include "response/through_calibration_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace vesk::test {
namespace {

const QString program = QStringLiteral(VESK_CLI_PROGRAM);

struct CliRun {
    int exitCode = -1;
    QByteArray out, err;
};

// A data folder of the tests' own: the program keeps its files in the window's data folder, and
// a run must neither read nor change what the user keeps there.
QString privateDataHome() {
    static QTemporaryDir home;
    return home.path();
}

QProcessEnvironment cliEnvironment(const QString& dataHome = privateDataHome()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display: the program needs none.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("VESK_DEVICE"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    return environment;
}

// Runs the program while this thread's event loop serves the fake device.
CliRun runCli(const QStringList& arguments, const QByteArray& input = {}, int limitMs = 15000,
              const QString& dataHome = privateDataHome()) {
    QProcess process;
    process.setProcessEnvironment(cliEnvironment(dataHome));
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(spinUntil([&] { return process.state() == QProcess::NotRunning; }, limitMs));
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

const QByteArray statusBody =
    R"({"serial_number":"SN-42","firmware_version":"2.2.0","params":{"frequency_hz":1000,
    "waveform_type":0,"scope_channel":0,"sampling_rate":20,"pga_ch1":32,"pga_ch2":48,
    "waveform_dc_value":0,"ch0_truezero":2048,"ch1_truezero":2048,"ch0_gainA":0.00073242187,
    "ch1_gainA":0.00073242187,"ch0_boardgain":11,"ch1_boardgain":11}})";

// A frame whose every sample is the converter's zero: 0 V on both channels.
QByteArray flatFrame() {
    std::array<std::uint16_t, 512> words;
    words.fill(2048);
    return frameFromWords(words);
}

class CliAgainstFakeDevice : public ::testing::Test {
protected:
    void SetUp() override {
        device.setRoute(QString(endpoints::status), Route{.body = statusBody});
        device.setRoute(QString(endpoints::trace),
                        Route{.body = flatFrame(), .contentType = "application/octet-stream"});
    }
    QStringList with(QStringList arguments) {
        return QStringList{QStringLiteral("--device"), device.address()} + arguments;
    }
    std::vector<RecordedRequest> controls(Control control) {
        return device.requestsTo(QString(controlEndpoint(control).path));
    }
    FakeHttpServer device;
};

TEST_F(CliAgainstFakeDevice, CaptureWritesTheTraceCsvOfEachFrame) {
    const CliRun one = runCli(with({"capture"}));
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    const QList<QByteArray> lines = one.out.split('\n');
    ASSERT_EQ(lines.size(), 513); // a header and 512 rows, CR LF between, none after the last
    EXPECT_EQ(lines[0], "Time (s),CH1 (V),CH2 (V)\r");
    EXPECT_EQ(lines[1], "0.0,0.0,0.0\r");
    EXPECT_EQ(lines[2], "0.000039999999999999996,0.0,0.0\r");
    EXPECT_EQ(lines[512], "0.02044,0.0,0.0");
    EXPECT_TRUE(one.err.isEmpty()) << one.err.toStdString(); // no progress when not a terminal

    const CliRun two = runCli(with({"capture", "--frames", "2"}));
    ASSERT_EQ(two.exitCode, 0) << two.err.toStdString();
    const QList<QByteArray> rows = two.out.split('\n');
    ASSERT_EQ(rows.size(), 1025);
    EXPECT_EQ(rows[0], "Frame,Time (s),CH1 (V),CH2 (V)\r");
    EXPECT_EQ(rows[1], "1,0.0,0.0,0.0\r");
    EXPECT_EQ(rows[513], "2,0.0,0.0,0.0\r"); // the time starts again in each frame
    EXPECT_EQ(rows[1024], "2,0.02044,0.0,0.0");
}

// The exports other tools open, of one frame: a 32-bit float WAV of both channels' volts, and a
// sigrok session (a zip archive with its metadata).
TEST_F(CliAgainstFakeDevice, CaptureWritesTheExportFormats) {
    const CliRun wav = runCli(with({"capture", "--format", "wav"}));
    ASSERT_EQ(wav.exitCode, 0) << wav.err.toStdString();
    ASSERT_GT(wav.out.size(), 44);
    EXPECT_EQ(wav.out.left(4), "RIFF");
    EXPECT_EQ(wav.out.mid(8, 4), "WAVE");
    const auto u16 = [&](int at) {
        return static_cast<int>(static_cast<unsigned char>(wav.out[at])) |
               static_cast<int>(static_cast<unsigned char>(wav.out[at + 1])) << 8;
    };
    EXPECT_EQ(u16(20), 3) << "IEEE float";
    EXPECT_EQ(u16(22), 2) << "two channels";
    const qsizetype data = wav.out.indexOf("data");
    ASSERT_GT(data, 0);
    const QByteArray samples = wav.out.mid(data + 8);
    ASSERT_EQ(samples.size(), 512 * 2 * 4);
    for (qsizetype i = 0; i < samples.size(); i += 4) {
        float volts = 1;
        std::memcpy(&volts, samples.constData() + i, 4);
        ASSERT_EQ(volts, 0.0f) << "the flat frame is 0 V, sample " << i / 4;
    }

    const CliRun sr = runCli(with({"capture", "--format", "sr"}));
    ASSERT_EQ(sr.exitCode, 0) << sr.err.toStdString();
    EXPECT_EQ(sr.out.left(4), QByteArray("PK\x03\x04", 4));
    EXPECT_TRUE(sr.out.contains("metadata"));
}

TEST_F(CliAgainstFakeDevice, CaptureSendsItsSettingsBeforeTheFirstFrame) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("trace.csv"));
    const CliRun run = runCli(with({"capture", "--timebase", "1ms", "--volts", "0.5:2.5",
                                    "--channels", "ch1", "--output", file}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("Time (s),CH1 (V),CH2 (V)\r\n0.0,0.0"));

    std::vector<QString> order;
    for (const RecordedRequest& request : device.requests())
        order.push_back(request.rawTarget);
    auto sent = [&](Control control, const QString& value) {
        const ControlEndpoint& endpoint = controlEndpoint(control);
        return QString(endpoint.path) + QLatin1Char('?') + QString(endpoint.key) +
               QLatin1Char('=') + value;
    };
    const QString traceRequest = QString(endpoints::trace);
    const auto firstFrame = std::find_if(order.begin(), order.end(), [&](const QString& target) {
        return target.startsWith(traceRequest);
    });
    for (const QString& expected :
         {sent(Control::samplingRate, QString::number(samplingRateCode(*Timebase::fromIndex(5)))),
          sent(Control::ch1Gain, QString::number(potValue(*GainStep::fromIndex(3)))),
          sent(Control::ch2Gain, QString::number(potValue(*GainStep::fromIndex(1)))),
          sent(Control::channelSelection, QStringLiteral("1"))}) {
        const auto at = std::find(order.begin(), order.end(), expected);
        EXPECT_TRUE(at < firstFrame) << expected.toStdString();
    }
}

TEST_F(CliAgainstFakeDevice, MeasureAnswersTheStripsValuesWithNullForNone) {
    // A flat trace has no cycles: the strip shows "---" for Freq, Period and Duty.
    const QByteArray none = R"({"duty_percent":null,"frequency_hz":null,"period_s":null,)"
                            R"("vavg":0,"vmax":0,"vmin":0,"vpp":0,"vrms":0})";
    const CliRun one = runCli(with({"--json", "measure"}));
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_EQ(one.out, "{\"ch1\":" + none + ",\"ch2\":" + none + "}\n");

    const CliRun three = runCli(with({"measure", "--json", "--frames", "3"}));
    ASSERT_EQ(three.exitCode, 0) << three.err.toStdString();
    EXPECT_TRUE(three.out.contains(R"("frequency_hz":{"mean":null,"n":0,"std":null})"))
        << three.out.toStdString();
    EXPECT_TRUE(three.out.contains(R"("vpp":{"mean":0,"n":3,"std":0})")) << three.out.toStdString();
}

TEST_F(CliAgainstFakeDevice, GeneratorSendsWhatItPrints) {
    const CliRun run =
        runCli(with({"generator", "--waveform", "square", "--frequency", "440", "--dc", "1.234"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "waveform:  square\nfrequency: 440.0 Hz\ndc:        1.23 V\n");
    ASSERT_EQ(controls(Control::frequency).size(), 1u);
    EXPECT_EQ(controls(Control::frequency)[0].query.toString(), "frequency=440.0");
    ASSERT_EQ(controls(Control::dcLevel).size(), 1u);
    ASSERT_EQ(controls(Control::waveform).size(), 1u);
}

TEST_F(CliAgainstFakeDevice, DcWritesTheDataLogsRowsAndPutsTheGainsBack) {
    device.setRoute(
        QString(endpoints::dcRecord),
        Route{.body = R"({"ch0_true_v":1.5,"ch1_true_v":-0.25,"resistance_true_r":1000})"});
    const CliRun run = runCli(with({"dc", "--count", "2", "--interval", "0.2"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QRegularExpression log(
        QStringLiteral("^time,CH1 \\(V\\),CH2 \\(V\\),R \\(ohm\\)\r\n"
                       "(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d,"
                       "1\\.5,-0\\.25,1000\\.0\r\n){2}$"));
    EXPECT_TRUE(log.match(QString::fromUtf8(run.out)).hasMatch()) << run.out.toStdString();
    // The largest range while reading, then the gains the status gave (1 V and 0.5 V/div).
    auto values = [&](Control control) {
        QStringList out;
        for (const RecordedRequest& request : controls(control))
            out << request.query.queryItemValue(QString(controlEndpoint(control).key));
        return out;
    };
    const auto pot = [](int index) {
        return QString::number(potValue(*GainStep::fromIndex(index)));
    };
    EXPECT_EQ(values(Control::ch1Gain), QStringList({pot(0), pot(2)}));
    EXPECT_EQ(values(Control::ch2Gain), QStringList({pot(0), pot(3)}));
}

struct Refusal {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* says;
    bool deviceHangs = false; // its trace requests are never answered
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class CliRefusal : public CliAgainstFakeDevice, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CliRefusal, EndsWithItsStatusAndSaysWhy) {
    if (GetParam().deviceHangs)
        device.setRoute(QString(endpoints::trace), Route{.mode = Route::Mode::hang});
    const CliRun run = runCli(with(GetParam().arguments));
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    const QString err = QString::fromUtf8(run.err);
    EXPECT_TRUE(err.contains(QString::fromUtf8(GetParam().says))) << err.toStdString();
    EXPECT_TRUE(err.startsWith(QStringLiteral("vesk_cli: "))) << err.toStdString();
    // A usage error ends with the command's usage line; a device failure is one line.
    EXPECT_EQ(err.count('\n'), GetParam().exitCode == 2 ? 2 : 1) << err.toStdString();
    if (GetParam().exitCode == 2) {
        EXPECT_TRUE(err.section('\n', 1).startsWith(QStringLiteral("usage: vesk_cli ")));
    }
    // Nothing out of range reaches the generator.
    EXPECT_TRUE(controls(Control::frequency).empty());
    EXPECT_TRUE(controls(Control::samplingRate).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliRefusal,
    ::testing::Values(
        Refusal{"unknown_option", {"capture", "--colour", "red"}, 2, "colour"},
        Refusal{"unknown_command", {"sweep"}, 2, "unknown command 'sweep'"},
        Refusal{"timebase_not_one_of_nine", {"capture", "--timebase", "3ms"}, 2, "nine time bases"},
        Refusal{"gain_not_a_step", {"measure", "--volts", "0.3"}, 2, "--volts"},
        Refusal{"frequency_above_limit",
                {"generator", "--waveform", "sine", "--frequency", "20000"},
                2,
                "The generator takes 0.3 Hz to 15258 Hz."},
        Refusal{"level_off_the_display", {"capture", "--level", "9"}, 2, "--level"},
        Refusal{"interval_below_the_dc_rate", {"dc", "--interval", "0.1"}, 2, "0.2 s"},
        Refusal{"slot_zero", {"slot", "read", "0", "-"}, 2, "1 to 4"},
        Refusal{"sweep_below_the_generator",
                {"bode", "--from", "0.2"},
                2,
                "--from: The generator takes 0.3 Hz to 15258 Hz."},
        Refusal{"sweep_above_the_generator",
                {"bode", "--to", "16000"},
                2,
                "--to: The generator takes 0.3 Hz to 15258 Hz."},
        Refusal{"sweep_of_one_point", {"bode", "--points", "1"}, 2, "2 to 1000 points"},
        Refusal{"sweep_downwards", {"bode", "--from", "500", "--to", "50"}, 2, "below the stop"},
        Refusal{"calibrate_uncorrected",
                {"bode", "--calibrate", "--uncorrected"},
                2,
                "--calibrate does not go with --uncorrected"},
        Refusal{"clear_with_sweep_settings",
                {"bode", "--clear-calibration", "--points", "5"},
                2,
                "--clear-calibration does not go with --points"},
        Refusal{"sr_of_several_frames",
                {"capture", "--format", "sr", "--frames", "2"},
                2,
                "writes one frame"},
        Refusal{"unknown_format", {"capture", "--format", "mp3"}, 2, "csv, sr or wav"},
        Refusal{
            "no_trigger", {"capture", "--single", "--timeout", "0.5"}, 1, "no trigger in 0.5 s"},
        Refusal{"frame_time_out", {"capture"}, 1, "no answer within the time limit", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+C ends a sweep after the request in flight: the points so far are written and the device
// gets back the generator frequency its status gave (1 kHz).
TEST_F(CliAgainstFakeDevice, BodeInterruptedWritesThePointsSoFarAndPutsTheSettingsBack) {
    QProcess process;
    process.setProcessEnvironment(cliEnvironment());
    process.start(program, with({"bode", "--points", "1000", "--average", "8"}));
    // A few points measured: each takes at least nine frames.
    ASSERT_TRUE(
        spinUntil([&] { return device.requestsTo(QString(endpoints::trace)).size() > 60; }));
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(spinUntil([&] { return process.state() == QProcess::NotRunning; }));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    EXPECT_EQ(lines[0], "frequency_hz,gain_db,phase_deg,gain_uncertainty_db,"
                        "phase_uncertainty_deg,flag\r");
    EXPECT_GE(lines.size(), 2);
    EXPECT_LT(lines.size(), 1001);
    const auto frequencies = controls(Control::frequency);
    ASSERT_FALSE(frequencies.empty());
    EXPECT_EQ(frequencies.back().query.toString(), "frequency=1000.0");
}

// A device that stops answering ends the sweep with one line and exit status 1.
TEST_F(CliAgainstFakeDevice, BodeEndsWithTheDevicesFailure) {
    device.setRoute(QString(endpoints::trace), Route{.mode = Route::Mode::hang});
    const CliRun run = runCli(with({"bode", "--points", "2"}), {}, 30000);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "vesk_cli: " + device.address().toUtf8() + ": no answer within the time limit\n");
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
}

TEST(CliConnection, ARefusedConnectionOrATimeOutIsADeviceFailure) {
    RefusingPort refusing;
    const CliRun refused = runCli({"--device", refusing.address(), "status"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "vesk_cli: " + refusing.address().toUtf8() + ": connection refused\n");

    // A command the generator's controller sends and loses is told, not taken as done.
    const CliRun lost = runCli({"--device", refusing.address(), "generator", "--frequency", "50"});
    EXPECT_EQ(lost.exitCode, 1);
    EXPECT_EQ(lost.err, "vesk_cli: " + refusing.address().toUtf8() +
                            ": Frequency could not be set: connection refused\n");

    FakeHttpServer silent;
    silent.setRoute(QString(endpoints::status), Route{.mode = Route::Mode::hang});
    const CliRun timedOut = runCli({"--device", silent.address(), "status"});
    EXPECT_EQ(timedOut.exitCode, 1);
    EXPECT_EQ(timedOut.err,
              "vesk_cli: " + silent.address().toUtf8() + ": no answer within the time limit\n");

    const CliRun noDevice = runCli({"status"});
    EXPECT_EQ(noDevice.exitCode, 2);
    EXPECT_TRUE(noDevice.err.contains("VESK_DEVICE"));
}

TEST(CliDemo, EveryCommandRunsOnTheDemo) {
    const CliRun status = runCli({"--device", "demo", "status", "--json"});
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_TRUE(status.out.contains(R"("serial_number":"DEMO-MODE-123")"));

    // The demo plays a 1 kHz sine on both channels.
    const CliRun measure = runCli({"--device", "demo", "--json", "measure"});
    ASSERT_EQ(measure.exitCode, 0) << measure.err.toStdString();
    const QRegularExpression frequency(QStringLiteral("\"frequency_hz\":(99\\d|100\\d)\\."));
    EXPECT_EQ(QString::fromUtf8(measure.out).count(frequency), 2) << measure.out.toStdString();

    const CliRun capture = runCli({"--device", "demo", "capture", "--single", "--trigger", "ch2"});
    ASSERT_EQ(capture.exitCode, 0) << capture.err.toStdString();
    EXPECT_EQ(capture.out.count("\r\n"), 512);

    const CliRun generator = runCli({"--device", "demo", "--json", "generator", "--dc", "2.5"});
    ASSERT_EQ(generator.exitCode, 0) << generator.err.toStdString();
    EXPECT_EQ(generator.out, "{\"dc_volts\":2.5}\n");

    const CliRun dc = runCli({"--device", "demo", "dc", "--count", "1", "--interval", "0.2"});
    ASSERT_EQ(dc.exitCode, 0) << dc.err.toStdString();
    EXPECT_TRUE(dc.out.startsWith("time,CH1 (V),CH2 (V),R (ohm)\r\n"));

    const CliRun slot = runCli({"--device", "demo", "slot", "read", "4", "-"});
    ASSERT_EQ(slot.exitCode, 0) << slot.err.toStdString();
    EXPECT_EQ(slot.out.count(','), 255);
    const CliRun written = runCli({"--device", "demo", "slot", "write", "1", "-"}, "0, 255, 0x10");
    EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
}

// The demo answers half the amplitude a quarter period ahead at every frequency.
TEST(CliDemo, BodeWritesTheSweepsCsv) {
    const CliRun run = runCli({"--device", "demo", "bode", "--points", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.split('\n');
    ASSERT_EQ(lines.size(), 6) << run.out.toStdString();
    EXPECT_EQ(lines[0], "frequency_hz,gain_db,phase_deg,gain_uncertainty_db,"
                        "phase_uncertainty_deg,flag\r");
    const double frequencies[] = {10, 56.234, 316.228, 1778.279, 10000};
    for (int row = 1; row <= 5; ++row) {
        SCOPED_TRACE(row);
        const QList<QByteArray> fields = lines[row].trimmed().split(',');
        ASSERT_EQ(fields.size(), 6);
        EXPECT_NEAR(fields[0].toDouble(), frequencies[row - 1], 0.001);
        EXPECT_NEAR(fields[1].toDouble(), -6.02, 0.1);
        EXPECT_NEAR(fields[2].toDouble(), 90, 1);
        EXPECT_EQ(fields[5], "");
    }
}

// The through calibration kept for the demo, in the window's data folder of a home of the test's
// own.
class CliCalibration : public ::testing::Test {
protected:
    QString keptFile() const {
        return home.path() +
               QStringLiteral("/vesk/vesk_scope/through_calibration_DEMO-MODE-123.json");
    }
    void keep(const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(keptFile()).path()));
        QFile file(keptFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray kept() const {
        QFile file(keptFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    CliRun bode(const QStringList& options) {
        return runCli(QStringList{"--device", "demo", "bode", "--points", "3"} + options, {}, 15000,
                      home.path());
    }
    static void expectGain(const CliRun& run, double gainDb) {
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const auto rows = test::gainsAndPhases(run.out);
        ASSERT_EQ(rows.size(), 3u) << run.out.toStdString();
        for (const auto& [gain, phase] : rows) {
            EXPECT_NEAR(gain, gainDb, 0.1);
            EXPECT_NEAR(phase, 90, 1);
        }
    }
    // CH2 read 1 dB low at every gain step: corrected, the demo's -6.02 dB is 1 dB more.
    static QByteArray oneDbLow() {
        ThroughCalibration c;
        c.date = QDateTime(QDate(2027, 1, 2), QTime(19, 43), QTimeZone::utc());
        for (int step = 0; step < static_cast<int>(potGainTable.size()); ++step)
            c.gainRatioDb[step] = -1;
        return throughCalibrationJson(c, QStringLiteral("DEMO-MODE-123"));
    }
    QTemporaryDir home;
};

TEST_F(CliCalibration, AKeptCalibrationCorrectsTheSweepUnlessUncorrected) {
    keep(oneDbLow());
    const CliRun corrected = bode({});
    expectGain(corrected, -5.02);
    EXPECT_TRUE(corrected.err.isEmpty()) << "no progress when not a terminal";
    expectGain(bode({"--uncorrected"}), -6.02);

    // On a terminal (script(1) gives it one) the progress says which calibration corrects it.
    QProcess terminal;
    terminal.setProcessEnvironment(cliEnvironment(home.path()));
    terminal.start(QStringLiteral("script"),
                   {"-qec",
                    QStringLiteral("'%1' --device demo bode --points 3 --output '%2'")
                        .arg(program, home.filePath(QStringLiteral("sweep.csv"))),
                    "/dev/null"});
    ASSERT_TRUE(spinUntil([&] { return terminal.state() == QProcess::NotRunning; }));
    const QString date = QDateTime(QDate(2027, 1, 2), QTime(19, 43), QTimeZone::utc())
                             .toLocalTime()
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    EXPECT_TRUE(terminal.readAll().startsWith("vesk_cli: Corrected by the through calibration of " +
                                              date.toUtf8() + "\r\n"));

    // A kept file that cannot be used is said, and the sweep runs as the inputs read it.
    keep("{\"kind\": \"something else\"}");
    const CliRun damaged = bode({});
    expectGain(damaged, -6.02);
    EXPECT_EQ(damaged.err, "vesk_cli: The calibration kept for this device cannot be used: it is "
                           "not a calibration file. Sweeps are not corrected.\n");
}

// The demo's inputs do not read alike (CH2 is half of CH1, a quarter period ahead): the window's
// refusal, exit status 1, and the calibration kept stays. Cleared, it is gone.
TEST_F(CliCalibration, CalibratingTheDemoIsRefusedAndWhatWasKeptStaysUntilCleared) {
    keep(oneDbLow());
    const CliRun refused = bode({"--calibrate"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "vesk_cli: The inputs do not read the same signal: connect both to the "
                           "generator and calibrate again.\n");
    EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    EXPECT_EQ(kept(), oneDbLow());

    const auto clear = [&] {
        return runCli({"--device", "demo", "bode", "--clear-calibration"}, {}, 15000, home.path());
    };
    const CliRun cleared = clear();
    EXPECT_EQ(cleared.exitCode, 0) << cleared.err.toStdString();
    EXPECT_EQ(cleared.out, "removed the through calibration kept in " + keptFile().toUtf8() + "\n");
    EXPECT_FALSE(QFile::exists(keptFile()));
    const CliRun again = clear();
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, "no through calibration is kept for this device\n");
}

TEST(CliProgram, HelpForEveryCommand) {
    for (const char* command :
         {"status", "discover", "capture", "measure", "generator", "dc", "slot", "bode", "scpi"}) {
        const CliRun help = runCli({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_TRUE(help.out.startsWith(QByteArray("usage: vesk_cli ")) &&
                    help.out.contains(QByteArray(" ") + command))
            << help.out.toStdString();
    }
    // The program's help lists each command by the first line of its description.
    const CliRun help = runCli({"--help"});
    const QString commands = QString::fromUtf8(help.out)
                                 .section(QStringLiteral("Commands:\n"), 1)
                                 .section(QStringLiteral("\n\n"), 0, 0);
    const QStringList lines = commands.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 9) << commands.toStdString();
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 100) << line.toStdString();
}

// scpi serves remote control until interrupted: it says where it listens, answers a client, and
// ends cleanly on Ctrl+C.
TEST(CliScpi, ServesUntilInterrupted) {
    QProcess process;
    process.setProcessEnvironment(cliEnvironment());
    process.start(program, {"--device", "demo", "scpi", "--listen", "127.0.0.1:0"});
    QByteArray said;
    const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QRegularExpressionMatch match;
    ASSERT_TRUE(spinUntil([&] {
        said += process.readAllStandardError();
        match = listening.match(QString::fromUtf8(said));
        return match.hasMatch();
    })) << said.toStdString();
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, match.captured(1).toUShort());
    ASSERT_TRUE(spinUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    client.write("*IDN?\n");
    QByteArray answer;
    ASSERT_TRUE(spinUntil([&] {
        answer += client.readAll();
        return answer.endsWith('\n');
    }));
    EXPECT_TRUE(answer.startsWith("Vesk,Vesk Scope,")) << answer.toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(spinUntil([&] { return process.state() == QProcess::NotRunning; }));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE((said + process.readAllStandardError()).contains("stopped"));
}

} // namespace
} // namespace vesk::test
