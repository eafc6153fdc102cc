#include "device/simulated_device.h"
#include "firmware/firmware_gates.h"
#include "firmware/recalibration.h"

#include "await.h"
#include "device_test.h"
#include "recording_device.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Answer;

TEST(FirmwareVersion, ParsingAndTheThreeGates) {
    const struct {
        std::optional<QString> text;
        std::optional<Semver> parsed;
        bool piano, arb, calibration;
    } cases[] = {
        {QString("2.1.9"), Semver{2, 1, 9}, true, true, false},
        {QString("v2.2"), Semver{2, 2, 0}, true, true, true},
        {QString("3.0.0"), Semver{3, 0, 0}, true, true, true},
        {QString("1.9.9"), Semver{1, 9, 9}, false, false, false},
        {QString("fw 3.0.1-beta"), Semver{3, 0, 1}, true, true, true},
        {QString("2"), Semver{2, 0, 0}, true, false, false},
        {QString(""), std::nullopt, false, false, false},
        {std::nullopt, std::nullopt, false, false, false},
    };
    for (const auto& c : cases) {
        const std::string name = c.text.value_or("none").toStdString();
        EXPECT_EQ(parseSemver(c.text), c.parsed) << name;
        EXPECT_EQ(parseMajorVersion(c.text).value_or(0) >= 2, c.piano) << name;
        EXPECT_EQ(isVersionAtLeast(c.text, 1), c.arb) << name;
        EXPECT_EQ(isVersionAtLeast(c.text, 2), c.calibration) << name;
    }
}

class CalibrationTest : public test::DeviceTest {
protected:
    void SetUp() override {
        device->calibration = true;
        device->firmwareGates = true;
    }
    static GateContext gate(std::shared_ptr<Device> device, test::FakeContext& context) {
        return {std::move(device), context.presenter, [] { return true; }};
    }
    GateContext gate() { return gate(device, ctx); }
    // The status record, read as such and while a calibration runs.
    void status(bool calibrating, const char* firmware = "2.2.0") {
        record(QByteArray("\"firmware_version\": \"") + firmware +
               "\", \"calibration_in_progress\": " + (calibrating ? "true" : "false"));
    }
    void record(const QByteArray& fields) {
        const Answer answer{.value = test::jsonObject("{" + fields + "}")};
        device->answer("fetchStatus", answer);
        device->answer("pollCalibration", answer);
    }
    // Runs the calibration, moving the clock 500 ms at a time; returns when it ended, at most
    // after the given time.
    void run(QCoro::Task<> task, std::int64_t limitMs = 30000) {
        while (!task.isReady() && clock.nowMs() <= limitMs)
            clock.advance(500);
        ASSERT_TRUE(task.isReady());
    }
    std::size_t starts() const { return device->count("startCalibration"); }
};

TEST_F(CalibrationTest, ADeviceThatIsStillBusyAfter15sIsNotReportedAsDone) {
    status(true);
    run(runCalibration(gate()));
    EXPECT_EQ(ctx.presenter.confirmations.at(0).title, "Recalibrate ADC?");
    EXPECT_EQ(ctx.presenter.progressTexts, QStringList{"Calibrating..."});
    EXPECT_FALSE(ctx.presenter.progressVisible);
    EXPECT_EQ(ctx.presenter.notices,
              QStringList{"Calibration still running after 15 s; check the device."});
    EXPECT_GE(clock.nowMs(), 15000);
    EXPECT_LE(clock.nowMs(), 16000);
    EXPECT_EQ(starts(), 1u);
    EXPECT_GE(device->count("pollCalibration"), 10u);
}

TEST_F(CalibrationTest, OutcomesOfTheStartAndThePolls) {
    const struct {
        std::optional<DeviceFailure> startFailure;
        std::optional<DeviceFailure> pollFailure; // none: the device answers "done" after a while
        const char* notice;
    } cases[] = {
        {std::nullopt, std::nullopt, "Calibration complete."},
        {std::nullopt, test::httpFailure(500), "Calibration status unknown: device returned 500"},
        {DeviceFailure{FailureKind::httpStatus, 404, "Exception: Device returned 404"},
         std::nullopt, "Calibration failed: Exception: Device returned 404"},
        {std::nullopt, test::failureOf(FailureKind::timedOut, "TimeoutException"),
         "Calibration failed: TimeoutException"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        test::FakeContext context;
        status(true);
        device->answerNext("startCalibration", {.failure = c.startFailure});
        const auto before = starts();
        auto task = runCalibration(gate(device, context));
        ASSERT_EQ(starts(), before + 1);
        if (c.pollFailure) {
            device->answer("pollCalibration", {.failure = c.pollFailure});
        } else {
            clock.advance(1000);
            status(false);
        }
        run(std::move(task), clock.nowMs() + 30000);
        EXPECT_EQ(context.presenter.notices, QStringList{c.notice});
        EXPECT_FALSE(context.presenter.progressVisible);
    }
}

// Only a boolean false says the device is done: a record that leaves the field out, or says
// "true" or 1, is no such answer.
TEST_F(CalibrationTest, OnlyABooleanFalseMeansDone) {
    const struct {
        const char* field;
        const char* notice;
    } cases[] = {
        {R"("calibration_in_progress": false)", "Calibration complete."},
        {R"("other": 1)", "Calibration status unknown: device returned no calibration_in_progress"},
        {R"("calibration_in_progress": "true")",
         "Calibration status unknown: device returned calibration_in_progress \"true\""},
        {R"("calibration_in_progress": 1)",
         "Calibration status unknown: device returned calibration_in_progress 1"},
        {R"("calibration_in_progress": null)",
         "Calibration status unknown: device returned calibration_in_progress null"},
    };
    for (const auto& c : cases) {
        test::FakeContext context;
        record(QByteArray(R"("firmware_version": "2.2.0", )") + c.field);
        run(runCalibration(gate(device, context)), clock.nowMs() + 30000);
        EXPECT_EQ(context.presenter.notices, QStringList{c.notice}) << c.field;
    }
}

// The information dialog and the multimeter can both ask: a request while a calibration runs is
// refused, and the device gets one calibration request.
TEST_F(CalibrationTest, ASecondRequestWhileOneRunsIsRefused) {
    status(true);
    Recalibration recalibration(ctx.context, device);
    auto first = recalibration.run();
    ASSERT_EQ(starts(), 1u);
    EXPECT_TRUE(recalibration.isRunning());
    test::await(recalibration.run());
    EXPECT_EQ(ctx.presenter.notices, QStringList{"Calibration is already running."});
    status(false);
    run(std::move(first), clock.nowMs() + 30000);
    EXPECT_FALSE(recalibration.isRunning());
    EXPECT_EQ(ctx.presenter.notices.back(), "Calibration complete.");
    EXPECT_EQ(starts(), 1u);
}

TEST_F(CalibrationTest, GatesRefusalsAndTheDemo) {
    // Too old: explained in a dialog, nothing is started.
    status(false, "2.1.9");
    test::await(runCalibration(gate()));
    ASSERT_EQ(ctx.presenter.messages.size(), 1u);
    EXPECT_EQ(ctx.presenter.messages[0].title, "Recalibration unavailable");
    EXPECT_EQ(ctx.presenter.messages[0].text,
              "On-demand voltmeter recalibration needs firmware v2.2.0 or later (earlier firmware "
              "need to unplug/replug USB cable to calibrate on-boot.This device is running 2.1.9. "
              "Update the firmware to use this.");
    EXPECT_TRUE(test::await(checkArbSupported(gate())));

    // No version at all: "an unknown version".
    record("");
    EXPECT_FALSE(test::await(checkArbSupported(gate())));
    EXPECT_EQ(ctx.presenter.messages.back().text,
              "The arbitrary waveform generator needs firmware v2.1.0 or later. This device is "
              "running an unknown version. Update the firmware to use ARB.");

    // Declined: nothing is started.
    status(false);
    ctx.presenter.confirmAnswers = {false};
    test::await(runCalibration(gate()));
    EXPECT_EQ(starts(), 0u);

    // The demo device passes the arbitrary and calibration gates without reading its status, and
    // has nothing to calibrate; its firmware predates the piano.
    test::FakeContext demoContext;
    const auto demo = std::make_shared<test::RecordingDevice>();
    EXPECT_TRUE(test::await(checkArbSupported(gate(demo, demoContext))));
    test::await(runCalibration(gate(demo, demoContext)));
    EXPECT_EQ(demoContext.presenter.notices, QStringList{"Demo mode: nothing to calibrate."});
    EXPECT_EQ(demo->count("fetchStatus"), 0u);
    EXPECT_FALSE(test::await(checkPianoSupported(gate(demo, demoContext))));
    EXPECT_EQ(demo->count("fetchStatus"), 1u);
    EXPECT_TRUE(demoContext.presenter.messages.back().text.contains("0.9.9-DEMO"));
}

} // namespace
} // namespace vesk
