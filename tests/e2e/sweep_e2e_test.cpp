// The frequency-response sweep against the device emulator with a circuit between its generator
// and CH2: the same controller the screen and the program without a window run, over loopback,
// on the emulator's real acquisition time. Each point is held to the circuit's exact answer,
// worked out here from the circuit's own formula.

#include "emulator.h"

#include "response/sweep_controller.h"
#include "response/sweep_readouts.h"
#include "response/through_calibration_file.h"

#include "await.h"
#include "fake_services.h"
#include "sweep_csv_rows.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace vesk {
namespace {

using namespace std::complex_literals;

struct SweepCase {
    const char* name;
    std::optional<emulator::Circuit> circuit; // none: the demo's CH2
    // Output over input, as phasors of sin(wt + phase).
    std::complex<double> (*exact)(double hertz);
};

void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << c.name;
}

std::complex<double> thru(double) {
    return 1;
}
std::complex<double> lowpass1k(double f) {
    return 1.0 / (1.0 + 1i * (f / 1000));
}
std::complex<double> highpass1k(double f) {
    const std::complex<double> s = 1i * (f / 1000);
    return s / (1.0 + s);
}
// A series RLC across which the resistor is read: resonance at 1 kHz, Q 5.
std::complex<double> bandpass1k(double f) {
    const double x = f / 1000, q = 5;
    return (1i * x / q) / (1.0 - x * x + 1i * x / q);
}
// Half the amplitude, a quarter period ahead.
std::complex<double> demo(double) {
    return 0.5i;
}

double decibels(std::complex<double> h) {
    return 20 * std::log10(std::abs(h));
}
double degrees(std::complex<double> h) {
    return std::arg(h) * 180 / std::numbers::pi;
}

// On free ports, not announced, with its real acquisition time and the demo's noise.
std::unique_ptr<emulator::Emulator> startEmulator(std::optional<emulator::Circuit> circuit,
                                                  double skewSamples = 0) {
    emulator::EmulatorOptions options;
    options.port = 0;
    options.udpPort = 0;
    options.announce = false;
    options.device.circuit = circuit;
    options.device.skewSamples = skewSamples;
    auto running = std::make_unique<emulator::Emulator>(options);
    QString error;
    if (!running->start(&error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    return running;
}

class SweepE2E : public ::testing::TestWithParam<SweepCase> {
protected:
    void SetUp() override {
        emulator_ = startEmulator(GetParam().circuit);
        ASSERT_TRUE(emulator_);
    }

    // The default sweep's 10 Hz to 10 kHz at five points a decade: the lowest points need the
    // slowest frames, and 1 kHz, where the circuits turn, is one of the points.
    static SweepSettings settings() {
        SweepSettings s;
        s.points = 16;
        return s;
    }

    test::FakeServices services;
    std::unique_ptr<emulator::Emulator> emulator_;
    DeviceDirectory devices;
};

TEST_P(SweepE2E, EveryPointIsTheCircuitsExactAnswer) {
    const std::shared_ptr<Device> device = devices.deviceFor(emulator_->deviceAddress());
    // Settings that are none of the sweep's, so that putting them back shows.
    ASSERT_TRUE(test::await(device->setWaveform(Waveform::square)));
    ASSERT_TRUE(test::await(device->setFrequency(123)));
    ASSERT_TRUE(test::await(device->setTimebase(*Timebase::fromIndex(1))));
    ASSERT_TRUE(test::await(device->setVerticalGain(2, *GainStep::fromIndex(6))));
    ASSERT_TRUE(test::await(device->setChannelSelection(ChannelSelection::ch1)));
    const DeviceParams before = *test::await(device->fetchParams());
    SweepController sweep(device);
    const SweepOutcome outcome = test::await(sweep.run(settings()), 60000);
    ASSERT_EQ(outcome.end, SweepEnd::completed) << outcome.reason.toStdString();
    const std::vector<ResponsePoint>& points = sweep.points();
    ASSERT_EQ(points.size(), 16u);
    for (const ResponsePoint& p : points) {
        const std::complex<double> h = GetParam().exact(p.frequencyHz);
        if (decibels(h) < -30)
            continue; // a signal this small is measured, but not to these limits
        SCOPED_TRACE(testing::Message() << p.frequencyHz << " Hz");
        EXPECT_NEAR(p.gainDb, decibels(h), 0.1);
        EXPECT_NEAR(p.phaseDeg, degrees(h), 1.0);
        EXPECT_FALSE(p.flags.any());
    }

    // The device plays and shows what it did before.
    const DeviceParams after = *test::await(device->fetchParams());
    EXPECT_EQ(after.playedWaveform(), before.playedWaveform());
    EXPECT_EQ(after.frequency, before.frequency);
    EXPECT_EQ(after.timebase(), before.timebase());
    EXPECT_EQ(after.ch1Pga, before.ch1Pga);
    EXPECT_EQ(after.ch2Pga, before.ch2Pga);
    EXPECT_EQ(after.channelSelection(), before.channelSelection());

    // What the screen's read-outs make of the curve.
    const SweepReadouts readouts = readSweep(points);
    const std::string name = GetParam().name;
    if (name == "rc_lowpass") {
        ASSERT_EQ(readouts.cornersHz.size(), 1u);
        EXPECT_NEAR(readouts.cornersHz[0], 1000, 10);
        ASSERT_TRUE(readouts.slopeDbPerDecade);
        EXPECT_NEAR(*readouts.slopeDbPerDecade, -20, 1.5);
    } else if (name == "rc_highpass") {
        ASSERT_EQ(readouts.cornersHz.size(), 1u);
        EXPECT_NEAR(readouts.cornersHz[0], 1000, 10);
        ASSERT_TRUE(readouts.slopeDbPerDecade);
        EXPECT_NEAR(*readouts.slopeDbPerDecade, 20, 1.5);
    } else if (name == "rlc_bandpass") {
        ASSERT_TRUE(readouts.peak);
        EXPECT_NEAR(readouts.peak->frequencyHz, 1000, 10);
        EXPECT_NEAR(readouts.peak->gainDb, 0, 0.1);
        ASSERT_TRUE(readouts.peak->q);
        EXPECT_NEAR(*readouts.peak->q, 5, 0.25);
        EXPECT_EQ(readouts.cornersHz.size(), 2u);
    } else if (name == "demo") {
        EXPECT_TRUE(readouts.cornersHz.empty());
        EXPECT_FALSE(readouts.phaseCrossing); // it runs along +90 degrees without crossing
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachCircuit, SweepE2E,
    ::testing::Values(
        SweepCase{"demo", std::nullopt, demo},
        SweepCase{"thru", emulator::Circuit{emulator::Circuit::Kind::thru}, thru},
        SweepCase{"rc_lowpass", emulator::Circuit{emulator::Circuit::Kind::rcLowpass, 1000},
                  lowpass1k},
        SweepCase{"rc_highpass", emulator::Circuit{emulator::Circuit::Kind::rcHighpass, 1000},
                  highpass1k},
        SweepCase{"rlc_bandpass", emulator::Circuit{emulator::Circuit::Kind::rlcBandpass, 1000, 5},
                  bandpass1k}),
    [](const auto& info) { return std::string(info.param.name); });

struct CliRun {
    int exitCode = -1;
    QByteArray out, err;
};

// `vesk_cli` in a process of its own, with a data folder of the test's own: the program keeps the
// through calibration in the window's, and must not read or change the user's.
CliRun runCli(const QStringList& arguments, const QString& dataHome) {
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(VESK_CLI_PROGRAM), arguments);
    EXPECT_TRUE(test::spinUntil([&] { return cli.state() == QProcess::NotRunning; }, 30000));
    if (cli.state() != QProcess::NotRunning) {
        cli.kill();
        cli.waitForFinished();
    }
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
            cli.readAllStandardOutput(), cli.readAllStandardError()};
}

// The same sweep as a script runs it: `vesk_cli bode` in a process of its own, its CSV read back.
TEST(SweepE2ECommandLine, BodeWritesTheHighPassResponse) {
    test::FakeServices services;
    const auto emulator =
        startEmulator(emulator::Circuit{emulator::Circuit::Kind::rcHighpass, 1000});
    ASSERT_TRUE(emulator);
    QTemporaryDir home;
    const CliRun bode = runCli({"--device", emulator->deviceAddress(), "bode", "--from", "100",
                                "--to", "10000", "--points", "5"},
                               home.path());
    ASSERT_EQ(bode.exitCode, 0) << bode.err.toStdString();
    const QList<QByteArray> lines = bode.out.split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "frequency_hz,gain_db,phase_deg,gain_uncertainty_db,"
                        "phase_uncertainty_deg,flag\r");
    const double frequencies[] = {100, 316.228, 1000, 3162.278, 10000};
    for (int row = 1; row <= 5; ++row) {
        SCOPED_TRACE(row);
        const QList<QByteArray> fields = lines[row].trimmed().split(',');
        ASSERT_EQ(fields.size(), 6);
        const double hertz = fields[0].toDouble();
        EXPECT_NEAR(hertz, frequencies[row - 1], 0.001);
        EXPECT_NEAR(fields[1].toDouble(), decibels(highpass1k(hertz)), 0.1);
        EXPECT_NEAR(fields[2].toDouble(), degrees(highpass1k(hertz)), 1.0);
        EXPECT_EQ(fields[5], "");
    }
}

// A script calibrates as the window does: both inputs on the generator, CH2 sampled half a sample
// after CH1. The calibration is kept where the window keeps it, and the sweeps after it read zero
// where uncorrected the phase grows with the frequency.
TEST(SweepE2ECommandLine, BodeCalibratesAndLaterSweepsAreCorrected) {
    test::FakeServices services;
    const auto emulator = startEmulator(emulator::Circuit{emulator::Circuit::Kind::thru}, 0.5);
    ASSERT_TRUE(emulator);
    QTemporaryDir home;
    const QStringList bode{
        "--device", emulator->deviceAddress(), "bode", "--from", "30", "--to", "12000", "--points"};
    const QString kept =
        home.path() + QStringLiteral("/vesk/vesk_scope/through_calibration_VESK-EMU-0001.json");

    const CliRun calibrated = runCli(bode + QStringList{"7", "--calibrate"}, home.path());
    ASSERT_EQ(calibrated.exitCode, 0) << calibrated.err.toStdString();
    const QRegularExpression said(QStringLiteral("^calibrated on \\d{4}-\\d\\d-\\d\\d "
                                                 "\\d\\d:\\d\\d, kept in %1\n$")
                                      .arg(QRegularExpression::escape(kept)));
    EXPECT_TRUE(said.match(QString::fromUtf8(calibrated.out)).hasMatch())
        << calibrated.out.toStdString();
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto read = readThroughCalibration(file.readAll(), QStringLiteral("VESK-EMU-0001"));
    ASSERT_TRUE(std::holds_alternative<ThroughCalibration>(read));
    EXPECT_NEAR(std::get<ThroughCalibration>(read).skewSamples, 0.5, 0.02);

    const CliRun corrected = runCli(bode + QStringList{"5"}, home.path());
    ASSERT_EQ(corrected.exitCode, 0) << corrected.err.toStdString();
    const auto rows = test::gainsAndPhases(corrected.out);
    ASSERT_EQ(rows.size(), 5u);
    for (const auto& [gain, phase] : rows) {
        EXPECT_NEAR(gain, 0, 0.05);
        EXPECT_NEAR(phase, 0, 0.3);
    }
    const CliRun uncorrected = runCli(bode + QStringList{"5", "--uncorrected"}, home.path());
    ASSERT_EQ(uncorrected.exitCode, 0) << uncorrected.err.toStdString();
    const auto raw = test::gainsAndPhases(uncorrected.out);
    ASSERT_EQ(raw.size(), 5u);
    EXPECT_GT(raw.back().second, 3);
}

} // namespace
} // namespace vesk
