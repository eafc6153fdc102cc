#include "response/response_screen_state.h"
#include "response/sweep_controller.h"
#include "response/through_calibration.h"
#include "response/through_calibration_file.h"
#include "signal/ranging.h"

#include "await.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"
#include "qt_printers.h"
#include "sweep_device.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>

namespace vesk {
namespace {

using test::SweepDevice;

// The scripted device with both inputs on the generator: CH2 is the generator's signal, half a
// sample late and 0.3 dB high, as an instrument whose inputs differ.
constexpr double skew = 0.5;
constexpr double ch2HighDb = 0.3;

void wireThrough(SweepDevice& device) {
    MockDataGenerator& g = device.generator();
    g.ch2Response = [](const MockDataGenerator& source, std::span<const double> angles,
                       std::span<double> volts) {
        for (std::size_t i = 0; i < angles.size(); ++i)
            volts[i] = source.outputVolts(angles[i]) * std::pow(10, ch2HighDb / 20);
    };
    g.ch2DelaySamples = skew;
}

struct ThroughCalibrationTest : ::testing::Test {
    test::ManualScheduler clock;
    test::FakeServices services;
    std::shared_ptr<SweepDevice> device = std::make_shared<SweepDevice>();
    SweepController controller{device};

    void runUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 100000 && !done(); ++i)
            clock.advance(10);
        ASSERT_TRUE(done());
    }
    SweepOutcome sweep(SweepSettings settings) {
        std::optional<SweepOutcome> outcome;
        auto body = [&]() -> QCoro::Task<> { outcome = co_await controller.run(settings); };
        auto running = body();
        runUntil([&] { return outcome.has_value(); });
        return outcome.value_or(SweepOutcome{});
    }
    static SweepSettings settings(ChannelRoles roles = ChannelRoles::stimulusCh1) {
        SweepSettings s;
        s.startHz = 20;
        s.stopHz = 15000;
        s.points = 12;
        s.roles = roles;
        return s;
    }
    static double radiansPerSample(const ResponsePoint& p) {
        return 2 * std::numbers::pi * p.frequencyHz * twoChannelSampleSeconds(p.timebaseIndex);
    }
};

TEST_F(ThroughCalibrationTest, ASweepThroughGivesTheSkewAndGainAndLaterSweepsReadZero) {
    wireThrough(*device);
    ASSERT_EQ(sweep(settings()).end, SweepEnd::completed);
    // Uncorrected, the skew reads as a phase growing with each point's radians per sample.
    for (const ResponsePoint& p : controller.points()) {
        SCOPED_TRACE(p.frequencyHz);
        EXPECT_NEAR(p.phaseDeg, skew * radiansPerSample(p) * 180 / std::numbers::pi, 0.3);
        EXPECT_NEAR(p.gainDb, ch2HighDb, 0.05);
    }
    EXPECT_GT(controller.points().back().phaseDeg, 5);

    const auto derived = deriveThroughCalibration(controller.points(), QDateTime());
    ASSERT_TRUE(std::holds_alternative<ThroughCalibration>(derived))
        << std::get<QString>(derived).toStdString();
    const ThroughCalibration c = std::get<ThroughCalibration>(derived);
    EXPECT_NEAR(c.skewSamples, skew, 0.01);
    // Both inputs see 1 V and are ranged alike: each step they were at together has its ratio
    // (the first point is taken at the steps the device had; its frame proposes finer ones).
    std::set<int> steps;
    for (const ResponsePoint& p : controller.points())
        if (p.gainIndex[0] == p.gainIndex[1])
            steps.insert(p.gainIndex[0]);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(c.gainRatioDb.size(), steps.size());
    for (const auto& [step, db] : c.gainRatioDb) {
        EXPECT_TRUE(steps.contains(step)) << step;
        EXPECT_NEAR(db, ch2HighDb, 0.02);
    }

    // Corrected, at other frequencies and time bases too, and with the roles either way.
    controller.setCalibration(c);
    for (const ChannelRoles roles : {ChannelRoles::stimulusCh1, ChannelRoles::stimulusCh2}) {
        SweepSettings other = settings(roles);
        other.startHz = 13;
        other.points = 9;
        ASSERT_EQ(sweep(other).end, SweepEnd::completed);
        for (const ResponsePoint& p : controller.points()) {
            SCOPED_TRACE(p.frequencyHz);
            EXPECT_NEAR(p.gainDb, 0, 0.05);
            EXPECT_NEAR(p.phaseDeg, 0, 0.3);
        }
    }
}

TEST_F(ThroughCalibrationTest, PointsThatAreNoThroughConnectionMakeNoCalibration) {
    // The demo's CH2 is half of CH1 a quarter period ahead: no inputs read like that.
    ASSERT_EQ(sweep(settings()).end, SweepEnd::completed);
    const auto demo = deriveThroughCalibration(controller.points(), QDateTime());
    ASSERT_TRUE(std::holds_alternative<QString>(demo));
    EXPECT_EQ(std::get<QString>(demo),
              "The inputs do not read the same signal: connect both to the generator and "
              "calibrate again.");

    // Clipped or not-a-sine points are left out; a glitch in one point does not move the skew.
    wireThrough(*device);
    ASSERT_EQ(sweep(settings()).end, SweepEnd::completed);
    std::vector<ResponsePoint> points = controller.points();
    points[3].phaseDeg += 40;
    points[4].flags.clipCh2 = true;
    points[4].gainDb = -8;
    points[5].flags.notSine = true;
    points[5].phaseDeg = 100;
    const auto mostly = deriveThroughCalibration(points, QDateTime());
    ASSERT_TRUE(std::holds_alternative<QString>(mostly)) << "a 40 degree glitch is no skew";
    points[3].flags.notSine = true;
    const auto cleaned = deriveThroughCalibration(points, QDateTime());
    ASSERT_TRUE(std::holds_alternative<ThroughCalibration>(cleaned));
    EXPECT_NEAR(std::get<ThroughCalibration>(cleaned).skewSamples, skew, 0.01);
    for (ResponsePoint& p : points)
        p.flags.smallCh1 = true;
    points[0].flags = points[1].flags = {};
    EXPECT_TRUE(std::holds_alternative<QString>(deriveThroughCalibration(points, QDateTime())));
}

TEST(ThroughCalibration, DifferentStepsTakeTheMeanOfTheirRatiosAndUnknownStepsNothing) {
    const ThroughCalibration c{0, {{2, 0.4}, {4, -0.2}}, QDateTime()};
    EXPECT_NEAR(20 * std::log10(c.gainRatio(2, 2)), 0.4, 1e-12);
    EXPECT_NEAR(20 * std::log10(c.gainRatio(2, 4)), 0.1, 1e-12);
    EXPECT_NEAR(20 * std::log10(c.gainRatio(7, 4)), -0.2, 1e-12);
    EXPECT_EQ(c.gainRatio(0, 7), 1.0);
}

// What was kept reads back as it was, for its own device only; a file that is damaged in any way is
// refused whole.
TEST(ThroughCalibrationFile, KeptPerSerialAndReadBackWithLimits) {
    test::FakeServices services;
    const ThroughCalibration c{
        0.4375,
        {{1, -0.125}, {3, 0.25}},
        QDateTime::fromString("2027-01-02T19:21:39.250Z", Qt::ISODateWithMs)};
    ASSERT_FALSE(ThroughCalibrationStore::save("VESK-EMU-0001", c));
    const ThroughCalibrationStore::Loaded back = ThroughCalibrationStore::load("VESK-EMU-0001");
    EXPECT_TRUE(back.problem.isEmpty()) << back.problem.toStdString();
    ASSERT_TRUE(back.calibration);
    EXPECT_EQ(*back.calibration, c);
    EXPECT_FALSE(ThroughCalibrationStore::load("VESK-EMU-0002").calibration);
    EXPECT_TRUE(ThroughCalibrationStore::load("VESK-EMU-0002").problem.isEmpty());
    EXPECT_EQ(ThroughCalibrationStore::pathFor(""), "");
    // A serial is the device's word: whatever it holds, the file stays in the data folder.
    const QString odd = ThroughCalibrationStore::pathFor("../../etc/x y");
    EXPECT_EQ(QFileInfo(odd).absolutePath(), services.directories.appDataDir());
    ASSERT_FALSE(ThroughCalibrationStore::save("../../etc/x y", c));
    EXPECT_EQ(ThroughCalibrationStore::load("../../etc/x y").calibration, c);
    ASSERT_FALSE(ThroughCalibrationStore::clear("VESK-EMU-0001"));
    EXPECT_FALSE(QFile::exists(ThroughCalibrationStore::pathFor("VESK-EMU-0001")));

    const QByteArray good = throughCalibrationJson(c, "SN1");
    ASSERT_TRUE(std::holds_alternative<ThroughCalibration>(readThroughCalibration(good, "SN1")));
    const auto replaced = [&](const char* from, const char* to) {
        QByteArray b = good;
        EXPECT_TRUE(b.contains(from)) << from;
        return b.replace(from, to);
    };
    struct Damaged {
        const char* name;
        QByteArray bytes;
        const char* why;
    };
    for (const Damaged& d : {
             Damaged{"cut short", good.left(good.size() / 2), "it is not a calibration file"},
             Damaged{"no object", "[1, 2]", "it is not a calibration file"},
             Damaged{"other kind", replaced("vesk-through", "vesk-other"),
                     "it is not a calibration file"},
             Damaged{"newer", replaced("\"version\": 1", "\"version\": 2"),
                     "it is of another version of the program"},
             Damaged{"other device", replaced("\"SN1\"", "\"SN2\""),
                     "it belongs to another device"},
             Damaged{"no date", replaced("2027-01-02T", "someday"),
                     "its date is missing or out of range"},
             Damaged{"skew too far", replaced("0.4375", "40"),
                     "its skewSamples is missing or out of range"},
             Damaged{"skew text", replaced("0.4375", "\"0.4\""),
                     "its skewSamples is missing or out of range"},
             Damaged{"gain too far", replaced("-0.125", "-12"),
                     "its gainRatioDb is missing or out of range"},
             Damaged{"no such step", replaced("\"step\": 3", "\"step\": 8"),
                     "its gainRatioDb is missing or out of range"},
             Damaged{"half a step", replaced("\"step\": 3", "\"step\": 2.5"),
                     "its gainRatioDb is missing or out of range"},
             Damaged{"step twice", replaced("\"step\": 3", "\"step\": 1"),
                     "its gainRatioDb is missing or out of range"},
             Damaged{"too large", good + QByteArray(64 * 1024, ' '), "it is larger than 64 KiB"},
         }) {
        SCOPED_TRACE(d.name);
        const auto read = readThroughCalibration(d.bytes, "SN1");
        ASSERT_TRUE(std::holds_alternative<QString>(read));
        EXPECT_EQ(std::get<QString>(read), d.why);
    }
}

struct CalibrationScreenTest : ThroughCalibrationTest {
    test::FakeContext ctx;
    std::unique_ptr<ResponseScreenState> open() {
        auto state = std::make_unique<ResponseScreenState>(ctx.context, ResponseRoute{device});
        state->setStartHz(20);
        state->setStopHz(15000);
        state->setPoints(8);
        for (int i = 0; i < 10; ++i)
            clock.advance(10); // the serial number and the calibration kept for it come in
        return state;
    }
    QString path() const {
        return ThroughCalibrationStore::pathFor(device->generator().serialNumber);
    }
};

TEST_F(CalibrationScreenTest, CalibratedItIsKeptForTheDeviceShownWithItsDateAndCanBeCleared) {
    wireThrough(*device);
    auto state = open();
    EXPECT_EQ(state->calibrationText(), "Not calibrated");
    EXPECT_FALSE(state->canClearCalibration());
    state->setRoles(ChannelRoles::stimulusCh2);
    state->calibrate();
    runUntil([&] { return !state->calibrating(); });
    ASSERT_EQ(ctx.presenter.confirmations.size(), 1u);
    EXPECT_EQ(ctx.presenter.confirmations[0].title,
              "Calibrate: connect both inputs to the generator");
    EXPECT_EQ(ctx.presenter.notices.value(0),
              "Calibrated: later sweeps are corrected for the inputs.");
    ASSERT_TRUE(state->calibration());
    EXPECT_NEAR(state->calibration()->skewSamples, skew, 0.01);
    ASSERT_TRUE(QFile::exists(path()));
    EXPECT_EQ(state->settings().roles, ChannelRoles::stimulusCh2) << "the user's roles stay";

    // Another visit of the screen finds it and corrects its sweep.
    state.reset();
    state = open();
    ASSERT_TRUE(state->calibration());
    const QDateTime date = state->calibration()->date;
    EXPECT_LT(std::abs(date.secsTo(QDateTime::currentDateTimeUtc())), 600);
    EXPECT_EQ(state->calibrationText(),
              "Calibrated on " + date.toLocalTime().toString("yyyy-MM-dd HH:mm"));
    state->startOrStop();
    runUntil([&] { return !state->running(); });
    ASSERT_EQ(state->points().size(), 8u);
    for (const ResponsePoint& p : state->points()) {
        EXPECT_NEAR(p.gainDb, 0, 0.05);
        EXPECT_NEAR(p.phaseDeg, 0, 0.3);
    }

    state->clearCalibration();
    EXPECT_FALSE(state->calibration());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_EQ(state->calibrationText(), "Not calibrated");
}

TEST_F(CalibrationScreenTest, ADamagedFileIsToldAndTheSweepRunsUncorrected) {
    wireThrough(*device);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"kind": "vesk-through-calibration", "version": 1, "serial": "DEMO-MODE-123",
                  "date": "2027-01-02T10:00:00Z", "skewSamples": 40, "gainRatioDb": []})");
    file.close();
    auto state = open();
    EXPECT_EQ(ctx.presenter.notices,
              QStringList{"The calibration kept for this device cannot be used: its skewSamples "
                          "is missing or out of range. Sweeps are not corrected."});
    EXPECT_FALSE(state->calibration());
    EXPECT_EQ(state->calibrationText(), "Not calibrated: the kept calibration cannot be used");
    state->startOrStop();
    runUntil([&] { return !state->running(); });
    ASSERT_FALSE(state->points().empty());
    EXPECT_GT(state->points().back().phaseDeg, 5);
    // Clearing takes the damaged file away.
    ASSERT_TRUE(state->canClearCalibration());
    state->clearCalibration();
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_EQ(state->calibrationText(), "Not calibrated");
}

TEST_F(CalibrationScreenTest, TheDemoCannotBeCalibratedAndWhatWasThereStays) {
    const ThroughCalibration kept{0.25, {}, QDateTime::currentDateTimeUtc()};
    ASSERT_FALSE(ThroughCalibrationStore::save(device->generator().serialNumber, kept));
    const DeviceParams before = test::await(device->fetchParams()).value();
    auto state = open();
    ASSERT_EQ(state->calibration(), kept);
    state->calibrate();
    runUntil([&] { return !state->calibrating(); });
    EXPECT_EQ(ctx.presenter.notices.value(0),
              "The inputs do not read the same signal: connect both to the generator and "
              "calibrate again.");
    EXPECT_EQ(state->calibration(), kept);
    // Put back as after every sweep.
    const DeviceParams after = test::await(device->fetchParams()).value();
    EXPECT_EQ(after.frequency, before.frequency);
    EXPECT_EQ(after.timebase(), before.timebase());
    EXPECT_EQ(after.ch1Pga, before.ch1Pga);
    EXPECT_EQ(after.ch2Pga, before.ch2Pga);
}

TEST_F(CalibrationScreenTest, WithoutASerialNumberItLastsAsLongAsTheScreen) {
    wireThrough(*device);
    device->generator().serialNumber.clear();
    auto state = open();
    state->calibrate();
    runUntil([&] { return !state->calibrating(); });
    EXPECT_EQ(ctx.presenter.notices.value(0),
              "Calibrated for as long as this screen is open: the device gives no serial number "
              "to keep the calibration under.");
    ASSERT_TRUE(state->calibration());
    EXPECT_TRUE(state->calibrationText().endsWith(", not kept"));
    EXPECT_TRUE(QDir(services.directories.appDataDir()).isEmpty());
}

} // namespace
} // namespace vesk
