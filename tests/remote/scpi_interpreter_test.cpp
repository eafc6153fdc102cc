#include "device/simulated_device.h"
#include "generator/generator_controller.h"
#include "remote/scpi_interpreter.h"
#include "response/through_calibration_file.h"
#include "scope/scope_screen_state.h"
#include "settings/theme_manager.h"

#include "fake_services.h"
#include "manual_clock.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include "common/latch.h"

#include <cmath>

namespace vesk::scpi {
namespace {

// The demo, with a generator frequency command whose answer the test holds back or fails.
class HoldingDevice : public SimulatedDevice {
public:
    QCoro::Task<DeviceResult<Done>> setFrequency(double hertz) override {
        if (hold && passes-- <= 0) {
            Latch released;
            QObject::connect(&release, &Latch::fired, &released, &Latch::fire);
            co_await released.wait();
        }
        if (fail)
            co_return DeviceFailure{FailureKind::timedOut, 0, QStringLiteral("timed out")};
        auto setting = SimulatedDevice::setFrequency(hertz);
        co_return co_await std::move(setting);
    }
    bool hold = false;
    int passes = 0; // commands let through before holding
    bool fail = false;
    Latch release;
};

class ScpiInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override { ThemeManager::instance().persistenceEnabled.set(false); }

    // Carries out the line, moving the clock on a poll at a time until it is done.
    QByteArray run(const char* line, const std::shared_ptr<Session>& on = nullptr) {
        std::optional<QByteArray> answer;
        auto runner = [&]() -> QCoro::Task<> {
            auto executing = interpreter.execute(on ? on : session, QByteArray(line));
            answer = co_await std::move(executing);
        };
        auto running = runner();
        for (int k = 0; k < 200 && !answer; ++k)
            clock.advance(ScopeScreenState::pollIntervalMs);
        EXPECT_TRUE(answer) << line << " never finished";
        return answer.value_or("(none)");
    }
    QByteArray errors(const std::shared_ptr<Session>& on = nullptr) {
        QByteArray all;
        for (;;) {
            const QByteArray next = run(":SYST:ERR?", on).trimmed();
            if (next.startsWith("0,"))
                return all;
            all += (all.isEmpty() ? "" : " ") + next.left(next.indexOf(','));
        }
    }
    MockDataGenerator& demo() { return device->generator(); }

    test::ManualScheduler clock;
    test::FakeServices services; // a private data folder for the through calibration
    std::shared_ptr<HoldingDevice> device = std::make_shared<HoldingDevice>();
    QStringList log;
    Instrument instrument{device, [this](const QString& line) { log.append(line); }};
    Interpreter interpreter{instrument, QStringLiteral("1.2.3")};
    std::shared_ptr<Session> session = std::make_shared<Session>();
};

TEST_F(ScpiInterpreterTest, SettingsReachTheDeviceAndReadBackInTheirStandardForms) {
    struct Case {
        const char* setting;
        const char* query;
        const char* answer;
    };
    const Case cases[] = {
        {":TIMebase:SCALe 1e-3", ":TIM:SCAL?", "1.000000E-03"},
        // The nearest of the nine on a logarithmic scale: 300 us is nearer 400 us than 200 us.
        {":tim:scal 300us", ":TIM:SCAL?", "4.000000E-04"},
        {":CHAN2:SCAL 0.3", ":CHAN2:SCAL?", "2.500000E-01"},
        {":CHANnel1:SCALe 5", ":CHAN1:SCAL?", "5.000000E+00"},
        {":CHAN2:DISP OFF", ":CHAN1:DISP?;:CHAN2:DISP?", "1;0"},
        {":CHAN2:DISP ON", ":CHAN2:DISP?", "1"},
        {":TRIG:SOUR CHAN2", ":TRIG:SOUR?", "CHAN2"},
        {":TRIG:SLOP NEGative", ":TRIG:SLOP?", "NEG"},
        {":TRIG:LEV 0.5", ":TRIG:LEV?", "5.000000E-01"},
        {":SOUR:FUNC TRI", ":SOUR:FUNC?", "TRI"},
        {":SOUR:FUNC ARB3", ":SOUR:FUNC?", "ARB3"},
        {":SOUR:FUNC dc", ":SOUR:FUNC?", "DC"},
        {":SOUR:FREQ 2.5kHz", ":SOUR:FREQ?", "2.500000E+03"},
        {":SOUR:VOLT:OFFS 1.25", ":SOUR:VOLT:OFFS?", "1.250000E+00"},
        {":WAV:FORM REAL", ":WAV:FORM?", "REAL"},
        {":WAV:SOUR CHAN2", ":WAV:SOUR?", "CHAN2"},
        {":FRESponse:STARt 20", ":FRES:STAR?", "2.000000E+01"},
        {":FRES:STOP 2kHz", ":FRES:STOP?", "2.000000E+03"},
        {":fres:poin 7", ":FRES:POIN?", "7"},
        {":FRES:AVER 2.4", ":FRES:AVER?", "2"}, // a count is rounded
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.setting), "") << c.setting;
        EXPECT_EQ(run(c.query), QByteArray(c.answer) + '\n') << c.setting;
    }
    EXPECT_EQ(errors(), "");
    // The device has what was set, in its own codes.
    EXPECT_EQ(demo().sampleRateIndex, 4);
    EXPECT_EQ(demo().frequencyHz, 2500.0);
    EXPECT_EQ(demo().dcVolts, 1.25);
    EXPECT_EQ(demo().ch1GainIndex, 0);
    EXPECT_EQ(demo().ch2GainIndex, 4);
}

TEST_F(ScpiInterpreterTest, AValueOutOfRangeIsAnErrorAndChangesNothing) {
    const char* lines[] = {":TIM:SCAL 19e-6",     ":TIM:SCAL 0.011", ":CHAN1:SCAL 0.02",
                           ":CHAN1:SCAL 6",       ":SOUR:FREQ 0.2",  ":SOUR:FREQ 20000",
                           ":SOUR:VOLT:OFFS 5.1", ":TRIG:LEV 4",     ":SOUR:FUNC ARB5",
                           ":FRES:STAR 0.2",      ":FRES:STOP 16e3", ":FRES:POIN 1",
                           ":FRES:POIN 1001",     ":FRES:AVER 0",    ":FRES:AVER 65"};
    for (const char* line : lines) {
        EXPECT_EQ(run(line), "") << line;
        EXPECT_EQ(errors(), "-222") << line;
    }
    EXPECT_EQ(run(":TIM:SCAL?;:CHAN1:SCAL?;:SOUR:FREQ?;:SOUR:VOLT:OFFS?;:TRIG:LEV?;:SOUR:FUNC?"),
              "4.000000E-04;1.000000E+00;1.000000E+03;0.000000E+00;0.000000E+00;SIN\n");
    EXPECT_EQ(demo().frequencyHz, 1000.0);
    EXPECT_EQ(demo().sampleRateIndex, 4);
    EXPECT_EQ(run(":FRES:STAR?;:FRES:STOP?;:FRES:POIN?;:FRES:AVER?"),
              "1.000000E+01;1.000000E+04;50;1\n");
}

TEST_F(ScpiInterpreterTest, ErrorsQueueInOrderPerSessionAndClear) {
    const auto other = std::make_shared<Session>();
    EXPECT_EQ(run(":NOPE;:TIM:SCAL?X;:TIM:SCAL;:TIM:SCAL 1,2;:RUN 1;:CHAN3:SCAL 1;:TIM:SCAL ON"),
              "");
    EXPECT_EQ(run(":CHAN1:DISP OFF;:CHAN2:DISP OFF;:TIM:SCAL 1x"), "");
    EXPECT_EQ(run(":SYST:ERR?"), "-113,\"Undefined header\"\n");
    EXPECT_EQ(errors(), "-102 -109 -108 -108 -114 -104 -221 -131");
    EXPECT_EQ(errors(other), "");
    EXPECT_EQ(run(":TIM:SCAL?"), "4.000000E-04\n"); // a query without '?' is not a query
    run(":NOPE;:NOPE");
    run("*CLS");
    EXPECT_EQ(run(":SYST:ERR:NEXT?"), "0,\"No error\"\n");
    for (int k = 0; k < 30; ++k)
        run(":NOPE");
    EXPECT_EQ(session->errorCount(), Session::queueLimit);
    std::string last;
    for (std::size_t k = 0; k < Session::queueLimit; ++k)
        last = run(":SYST:ERR?").toStdString();
    EXPECT_EQ(last, "-350,\"Queue overflow\"\n");
}

TEST_F(ScpiInterpreterTest, IdentityNamesTheDeviceAndTheProgramEveryTime) {
    // The second is answered from what the first read.
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(run("*IDN?"), "Vesk,Vesk Scope,DEMO-MODE-123,0.9.9-DEMO/1.2.3\n");
}

TEST_F(ScpiInterpreterTest, AMeasurementIsOfAFrameAskedForAfterTheDeviceTookTheSettings) {
    EXPECT_NEAR(run(":MEAS:FREQ?").toDouble(), 1000, 10);
    device->hold = true;
    std::optional<QByteArray> answer;
    auto runner = [&]() -> QCoro::Task<> {
        auto executing = interpreter.execute(session, ":SOUR:FREQ 2000;:MEAS:FREQ? CHAN1");
        answer = co_await std::move(executing);
    };
    auto running = runner();
    // Frames keep coming while the device has not answered; none of them is measured.
    clock.advance(1000);
    EXPECT_FALSE(answer);
    device->release.fire();
    for (int k = 0; k < 10 && !answer; ++k)
        clock.advance(ScopeScreenState::pollIntervalMs);
    ASSERT_TRUE(answer);
    EXPECT_NEAR(answer->toDouble(), 2000, 20);
}

TEST_F(ScpiInterpreterTest, MeasurementsAsTheStripShowsThemAndNotANumberWhereItShowsNone) {
    EXPECT_NEAR(run(":MEAS:PER? CHAN2").toDouble(), 1e-3, 1e-5);
    EXPECT_NEAR(run(":MEAS:PDUT?").toDouble(), 50, 2);
    const double vpp = run(":MEAS:VPP?").toDouble();
    EXPECT_GT(vpp, 1);
    EXPECT_NEAR(run(":MEAS:VMAX?").toDouble() - run(":MEAS:VMIN?").toDouble(), vpp, 1e-6);
    EXPECT_EQ(run(":MEAS:VPP? CHAN3"), "");
    EXPECT_EQ(errors(), "-224");
    // A DC level has no cycles.
    run(":SOUR:FUNC DC;:SOUR:VOLT:OFFS 1");
    EXPECT_EQ(run(":MEAS:FREQ?;:MEAS:PER?;:MEAS:PDUT?"), "9.91E37;9.91E37;9.91E37\n");
    // The demo's DC record: 3.3 to 3.4 V, 1.2 to 1.25 V, 1000 to 1010 ohms.
    EXPECT_NEAR(run(":MEAS:VOLT:DC?").toDouble(), 3.35, 0.05);
    EXPECT_NEAR(run(":MEAS:VOLT:DC? CHAN2").toDouble(), 1.225, 0.025);
    EXPECT_NEAR(run(":MEAS:RES?").toDouble(), 1005, 5);
    EXPECT_EQ(errors(), "");
}

TEST_F(ScpiInterpreterTest, TheWaveformOfTheLastFrameInVoltsAsTextOrAsABlock) {
    const QList<QByteArray> text = run(":WAV:DATA?").trimmed().split(',');
    ASSERT_EQ(text.size(), 512);
    const QByteArray block = run(":WAV:FORM REAL;:WAV:DATA?");
    ASSERT_EQ(block.left(6), "#42048");
    ASSERT_EQ(block.size(), 6 + 2048 + 1);
    EXPECT_TRUE(block.endsWith('\n'));
    // The same frame, since no setting changed in between and acquisition was stopped.
    run(":STOP");
    const QList<QByteArray> held = run(":WAV:FORM ASC;:WAV:DATA?").trimmed().split(',');
    const QByteArray heldBlock = run(":WAV:FORM REAL;:WAV:DATA?");
    for (int j = 0; j < 512; ++j) {
        float value = 0;
        std::memcpy(&value, heldBlock.constData() + 6 + 4 * j, 4);
        EXPECT_NEAR(value, held[j].toDouble(), 1e-5) << j;
    }
    // Each client has its own waveform settings.
    const auto other = std::make_shared<Session>();
    EXPECT_EQ(run(":WAV:FORM?;:WAV:SOUR?", other), "ASC;CHAN1\n");
    EXPECT_EQ(run(":WAV:XINC?"), "4.000000E-05\n");
}

TEST_F(ScpiInterpreterTest, ACommandTheDeviceDoesNotTakeIsAnErrorOfTheClientThatSentIt) {
    const auto other = std::make_shared<Session>();
    device->fail = true;
    EXPECT_EQ(run(":SOUR:FREQ 2000;*OPC?"), "1\n");
    const QByteArray error = run(":SYST:ERR?");
    EXPECT_TRUE(error.startsWith("-240,\"Hardware error;the device did not take the frequency"))
        << error.toStdString();
    EXPECT_EQ(errors(other), "");
}

TEST_F(ScpiInterpreterTest, ResetGivesAFreshScreensSettingsAndSendsThem) {
    run(":TIM:SCAL 1e-3;:CHAN1:SCAL 0.1;:CHAN2:DISP OFF;:TRIG:SLOP NEG;:TRIG:SOUR CHAN2;"
        ":SOUR:FUNC SQU;:SOUR:FREQ 50;:SOUR:VOLT:OFFS 2;:WAV:FORM REAL;:STOP");
    EXPECT_EQ(run("*RST;*OPC?"), "1\n");
    EXPECT_EQ(run(":TIM:SCAL?;:CHAN1:SCAL?;:CHAN2:DISP?;:TRIG:SLOP?;:TRIG:SOUR?;:SOUR:FUNC?;"
                  ":SOUR:FREQ?;:SOUR:VOLT:OFFS?;:WAV:FORM?"),
              "4.000000E-04;1.000000E+00;1;POS;CHAN1;SIN;1.000000E+03;0.000000E+00;ASC\n");
    EXPECT_EQ(instrument.scope().state().fetchMode, FetchMode::play);
    EXPECT_EQ(demo().sampleRateIndex, 4);
    EXPECT_EQ(demo().ch1GainIndex, 2);
    EXPECT_EQ(demo().waveformType, 0);
    EXPECT_EQ(demo().frequencyHz, 1000.0);
    EXPECT_EQ(demo().dcVolts, 0.0);
    EXPECT_NEAR(run(":MEAS:FREQ?").toDouble(), 1000, 10);
}

TEST_F(ScpiInterpreterTest, RunStopAndSingleDriveTheAcquisition) {
    run(":STOP");
    EXPECT_EQ(instrument.scope().state().fetchMode, FetchMode::pause);
    EXPECT_FALSE(instrument.scope().isPolling());
    run(":SING");
    EXPECT_NE(instrument.scope().state().fetchMode, FetchMode::play);
    run(":RUN");
    EXPECT_EQ(instrument.scope().state().fetchMode, FetchMode::play);
    EXPECT_TRUE(instrument.scope().isPolling());
}

// :FRES:RUN starts the sweep and returns; *OPC? answers once it has ended and put the device's
// settings back. Meanwhile whatever the sweep borrows is refused, from every client, and a query
// still answers.
TEST_F(ScpiInterpreterTest, ASweepRunsByItselfHoldsWhatItBorrowsAndAnswersItsPoints) {
    const auto other = std::make_shared<Session>();
    EXPECT_EQ(run(":FRES:POIN 3;:FRES:RUN"), "");
    ASSERT_TRUE(instrument.sweeping());
    EXPECT_FALSE(instrument.scope().isPolling()) << "its frames would compete with the sweep's";
    run(":TIM:SCAL 1e-3;:CHAN1:SCAL 0.1;:CHAN2:DISP OFF;:SOUR:FUNC SQU;:SOUR:FREQ 50", other);
    run(":RUN;:STOP;:SING;:AUT;*RST;:FRES:POIN 9;:FRES:RUN");
    EXPECT_EQ(errors(other), "-221 -221 -221 -221 -221");
    EXPECT_EQ(errors(), "-221 -221 -221 -221 -221 -221 -221");
    EXPECT_EQ(run(":FRES:POIN?;:TRIG:SLOP?"), "3;POS\n");

    EXPECT_EQ(run("*OPC?"), "1\n");
    EXPECT_FALSE(instrument.sweeping());
    EXPECT_TRUE(instrument.scope().isPolling());
    const QList<QByteArray> values = run(":FRES:DATA?").trimmed().split(',');
    ASSERT_EQ(values.size(), 18);
    const double frequencies[] = {10, 316.2278, 10000};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(values[6 * k].toDouble(), frequencies[k], 1e-3);
        EXPECT_NEAR(values[6 * k + 1].toDouble(), -6.02, 0.1);
        EXPECT_NEAR(values[6 * k + 2].toDouble(), 90, 1);
        EXPECT_LT(values[6 * k + 3].toDouble(), 0.1);
        EXPECT_LT(values[6 * k + 4].toDouble(), 1);
        EXPECT_EQ(values[6 * k + 5], "0") << "no flags";
    }
    EXPECT_EQ(errors(), "");
    // The device has its settings back, and takes them again.
    EXPECT_EQ(demo().waveformType, 0);
    EXPECT_EQ(demo().frequencyHz, 1000.0);
    EXPECT_EQ(demo().sampleRateIndex, 4);
    run(":TIM:SCAL 1e-3");
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(demo().sampleRateIndex, 5);
}

TEST_F(ScpiInterpreterTest, ASweepAbortedKeepsItsPointsAndOneThatCannotRunOrFailsIsAnError) {
    EXPECT_EQ(run(":FRES:DATA?"), "\n");
    EXPECT_EQ(errors(), "-230");
    run(":FRES:STAR 2000;:FRES:STOP 1000;:FRES:RUN");
    EXPECT_EQ(errors(), "-221");
    EXPECT_FALSE(instrument.sweeping());

    // Two points measured, the third frequency's command held until after the abort.
    device->hold = true;
    device->passes = 2;
    run(":FRES:STOP 15258;:FRES:POIN 1000;:FRES:RUN");
    ASSERT_TRUE(instrument.sweeping());
    for (int k = 0; k < 100 && instrument.sweep().points().size() < 2; ++k)
        clock.advance(10);
    run(":FRES:ABOR");
    EXPECT_TRUE(instrument.sweep().stopping());
    device->hold = false;
    device->release.fire();
    EXPECT_EQ(run("*OPC?"), "1\n");
    EXPECT_FALSE(instrument.sweeping());
    EXPECT_EQ(run(":FRES:DATA?").count(','), 2 * 6 - 1);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(demo().frequencyHz, 1000.0);

    // A device failure ends the sweep as an error of the client that started it.
    device->fail = true;
    const auto other = std::make_shared<Session>();
    run(":FRES:RUN");
    EXPECT_EQ(run("*OPC?", other), "1\n");
    EXPECT_EQ(errors(), "-240");
    EXPECT_EQ(errors(other), "");
}

// :FRES:CAL is the screen's calibration: it runs by itself (*OPC? waits), keeps what a through
// connection gives for the device, refuses what is none, and :FRES:RUN is corrected for the
// calibration kept until :FRES:CAL:CLE removes it.
TEST_F(ScpiInterpreterTest, ACalibrationIsKeptForTheDeviceAndCorrectsTheSweepsUntilCleared) {
    const QString kept = ThroughCalibrationStore::pathFor(demo().serialNumber);
    run(":FRES:STAR 20;:FRES:STOP 15000;:FRES:POIN 6");
    EXPECT_EQ(run(":FRES:CAL?"), "0\n");
    // The demo's CH2 is half of CH1, a quarter period ahead: no through connection.
    EXPECT_EQ(run(":FRES:CAL;*OPC?"), "1\n");
    EXPECT_EQ(errors(), "-200");
    EXPECT_FALSE(QFile::exists(kept));

    // Both inputs on the generator, CH2 sampled half a sample after CH1.
    demo().ch2Response = [](const MockDataGenerator& source, std::span<const double> angles,
                            std::span<double> volts) {
        for (std::size_t i = 0; i < angles.size(); ++i)
            volts[i] = source.outputVolts(angles[i]);
    };
    demo().ch2DelaySamples = 0.5;
    const auto phases = [&] {
        EXPECT_EQ(run(":FRES:RUN;*OPC?"), "1\n");
        const QList<QByteArray> values = run(":FRES:DATA?").trimmed().split(',');
        std::vector<double> out;
        for (qsizetype k = 2; k < values.size(); k += 6)
            out.push_back(values[k].toDouble());
        return out;
    };
    EXPECT_GT(phases().back(), 3) << "uncorrected, the skew reads as a phase";
    run(":FRES:CAL");
    EXPECT_TRUE(instrument.sweeping());
    run(":FRES:CAL:CLE;:FRES:RUN");
    EXPECT_EQ(errors(), "-221 -221");
    EXPECT_EQ(run("*OPC?;:FRES:CAL?"), "1;1\n");
    EXPECT_TRUE(QFile::exists(kept));
    for (const double phase : phases())
        EXPECT_NEAR(phase, 0, 0.3);

    // A kept file that cannot be used is told to the operator, and the sweep runs uncorrected.
    QFile damaged(kept);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("[]");
    damaged.close();
    EXPECT_EQ(run(":FRES:CAL?"), "0\n");
    EXPECT_GT(phases().back(), 3);
    EXPECT_TRUE(log.contains("The calibration kept for this device cannot be used: it is not a "
                             "calibration file. Sweeps are not corrected."))
        << log.join('\n').toStdString();
    run(":fresponse:calibrate:clear");
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_EQ(errors(), "");
}

// :AUToscale is the window's Autoset: from 5 V/div and the slowest time base the demo's 1 kHz sine
// ends at the time base and scales that show it; a flat signal is an error of the client.
TEST_F(ScpiInterpreterTest, AutoscaleSetsUpAsAutosetDoes) {
    run(":CHAN1:SCAL 5;:TIM:SCAL 0.01");
    EXPECT_EQ(run(":AUT"), "");
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(run(":TIM:SCAL?"), "1.000000E-04\n");
    EXPECT_EQ(run(":CHAN1:SCAL?"), "5.000000E-01\n");

    run(":SOUR:FUNC DC;:SOUR:VOLT:OFFS 0");
    EXPECT_EQ(run(":AUToscale"), "");
    EXPECT_EQ(errors(), "-230");
    EXPECT_EQ(run(":CHAN1:SCAL?"), "5.000000E+00\n");
}

} // namespace
} // namespace vesk::scpi
