// The program against the device emulator over loopback: the same library the desktop program
// runs, driven as the screen tests drive it, and the emulator's real HTTP server, upload
// listener and tone port.

#include "emulator.h"

#include "connection/connection_screen_state.h"
#include "connection/ui/connection_screen.h"
#include "connection/wifi_setup_dialog_state.h"
#include "device/tone_link.h"
#include "firmware/firmware_gates.h"
#include "generator/generator_controller.h"
#include "multimeter/dc_feed.h"
#include "response/response_screen_state.h"
#include "response/through_calibration_file.h"
#include "root/screen_stack.h"
#include "root/velk_scope_app.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scope_screen.h"
#include "signal/ranging.h"

#include "await.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk {
namespace {

class EmulatorE2E : public ::testing::Test {
protected:
    void SetUp() override {
        emulator::EmulatorOptions options;
        options.address = QStringLiteral("127.0.0.1");
        options.port = 0;
        options.udpPort = 0;
        options.announce = false;
        options.device.calibrationMs = 2000;
        configure(options);
        emulator_ = std::make_unique<emulator::Emulator>(options);
        QString error;
        ASSERT_TRUE(emulator_->start(&error)) << error.toStdString();
    }

    // What a test's emulator differs in from the one of the others.
    virtual void configure(emulator::EmulatorOptions& options) { (void)options; }

    // Moves the program's clock in steps and lets the answers come back in between, until the
    // condition holds.
    bool runUntil(const std::function<bool()>& condition, int stepMs = 100, int steps = 100) {
        for (int i = 0; i < steps; ++i) {
            if (test::spinUntil(condition, 50))
                return true;
            clock.advance(stepMs);
        }
        return condition();
    }

    MockDataGenerator& generator() { return emulator_->device().generator(); }

    // A frame as the program fetches it. After a command the emulator answers once it has taken
    // a frame with the new settings, which takes time on the program's clock.
    DeviceResult<Channels> fetchTrace(Device& device) {
        std::optional<DeviceResult<Channels>> result;
        auto fetch = [&]() -> QCoro::Task<> { result = co_await device.fetchTrace(); };
        auto fetching = fetch();
        if (!runUntil([&] { return result.has_value(); }, 50))
            return DeviceFailure{FailureKind::timedOut, 0, QStringLiteral("no frame")};
        return *result;
    }

    test::ManualScheduler clock;
    test::FakeServices services;
    std::unique_ptr<emulator::Emulator> emulator_;
};

float spread(const PointList& trace) {
    const auto [lo, hi] = std::minmax_element(trace.begin(), trace.end(),
                                              [](auto a, auto b) { return a.y() < b.y(); });
    return static_cast<float>(hi->y() - lo->y());
}

TEST_F(EmulatorE2E, TheProgramConnectsAndEveryFeatureWorksAgainstTheEmulator) {
    VelkScopeApp root;
    root.resize(1280, 800);
    auto* home = qobject_cast<ConnectionScreen*>(root.screens().top());
    ASSERT_NE(home, nullptr);
    home->state().setAddressText(emulator_->deviceAddress());
    home->state().connectTo(std::nullopt, std::nullopt);
    ScopeScreen* scope = nullptr;
    ASSERT_TRUE(runUntil([&] {
        scope = qobject_cast<ScopeScreen*>(root.screens().top());
        return scope != nullptr;
    }));
    const std::shared_ptr<Device> device = scope->state().device();
    EXPECT_EQ(device->address(), emulator_->deviceAddress());

    // The live trace: the emulator's 1 V sine.
    ASSERT_TRUE(runUntil([&] { return !scope->state().state().ch1Trace.empty(); }));
    const float sineSpread = spread(scope->state().state().ch1Trace);
    EXPECT_GT(sineSpread, 0);

    // A generator command changes the next frame: a DC level is a flat line.
    test::FakeContext ctx;
    GeneratorController generatorControl(ctx.context, device);
    generatorControl.setWaveform(Waveform::dc);
    generatorControl.setDcLevel(2.0);
    ASSERT_TRUE(
        runUntil([&] { return generator().waveformType == 3 && generator().dcVolts == 2.0; }));
    const DeviceResult<Channels> flat = fetchTrace(*device);
    ASSERT_TRUE(flat);
    const auto [lo, hi] = std::minmax_element(flat->ch1.begin(), flat->ch1.end());
    EXPECT_LT(*hi - *lo, 12);
    EXPECT_NEAR(*lo, 2048 + 2.0 * 5 / MockDataGenerator::voltsPerCountAtUnitGain, 8);
    const auto flatOnScreen = [&] {
        return !scope->state().state().ch1Trace.empty() &&
               spread(scope->state().state().ch1Trace) < sineSpread / 10;
    };
    EXPECT_TRUE(runUntil(flatOnScreen));

    // An arbitrary slot goes up over the raw upload, reads back, and is what the generator plays.
    ASSERT_TRUE(test::await(device->supports(Feature::arbitraryWaveforms)).supported);
    QByteArray ramp(256, '\0');
    for (int i = 0; i < 256; ++i)
        ramp[i] = static_cast<char>(i);
    ASSERT_TRUE(test::await(device->writeArbitrarySlot(3, ramp)));
    const DeviceResult<QByteArray> readBack = test::await(device->readArbitrarySlot(3));
    ASSERT_TRUE(readBack);
    EXPECT_EQ(*readBack, ramp);
    generatorControl.setWaveform(Waveform::arbitrary3);
    ASSERT_TRUE(runUntil([&] { return generator().waveformType == 7; }));
    const DeviceResult<Channels> played = fetchTrace(*device);
    ASSERT_TRUE(played);
    const auto [rampLo, rampHi] = std::minmax_element(played->ch1.begin(), played->ch1.end());
    EXPECT_GT(*rampHi - *rampLo, 800);

    // A piano key: the tone reaches the emulator and shows in its status.
    ASSERT_TRUE(test::await(device->supports(Feature::piano)).supported);
    const std::unique_ptr<ToneLink> tones = device->makeToneLink(emulator_->udpPort());
    tones->open();
    tones->send(440.0);
    ASSERT_TRUE(test::spinUntil([&] { return generator().frequencyHz == 440.0; }));
    const DeviceResult<DeviceParams> params = test::await(device->fetchParams());
    ASSERT_TRUE(params);
    EXPECT_EQ(params->frequency, 440.0);

    // The multimeter: the emulator's DC record reaches the readings view.
    scope->state().onMultimeterPressed();
    auto* feed = scope->findChild<DcFeed*>();
    ASSERT_NE(feed, nullptr);
    ASSERT_TRUE(runUntil([&] { return feed->state().reading.has_value(); }));
    EXPECT_GT(feed->state().reading->resistance, 0);
    scope->state().onMultimeterPressed(); // trend
    scope->state().onMultimeterPressed(); // chart

    // Calibration: the device is busy for a while, then done.
    test::FakePresenter presenter;
    bool calibrationDone = false;
    // The coroutine keeps a reference to its lambda: the lambda must outlive it.
    const auto calibrate = [&]() -> QCoro::Task<> {
        auto run = runCalibration(GateContext{device, presenter, [] { return true; }});
        co_await std::move(run);
        calibrationDone = true;
    };
    const std::int64_t calibrationStart = clock.nowMs();
    auto calibrating = calibrate();
    ASSERT_TRUE(runUntil([&] { return calibrationDone; }, 250, 40));
    EXPECT_GE(clock.nowMs() - calibrationStart, 2000); // the device was busy all that time
    EXPECT_EQ(presenter.notices, QStringList{"Calibration complete."});
    EXPECT_GE(presenter.progressTexts.size(), 1);

    scope->state().disconnectDevice();
}

TEST_F(EmulatorE2E, TheWifiSetupDialogReadsThePageAndSubmits) {
    test::FakePresenter presenter;
    WifiSetupDialogState dialog(emulator_->deviceAddress(), presenter);
    test::await(dialog.fetchDeviceWifiStatus());
    EXPECT_EQ(dialog.view(), WifiSetupDialogState::View::connected);
    EXPECT_EQ(dialog.page().networkName, "Emulator-Net");

    test::await(dialog.submitReset());
    EXPECT_EQ(presenter.notices.value(0), "Wi-Fi network forgotten. Device is resetting...");
    test::await(dialog.fetchDeviceWifiStatus());
    ASSERT_EQ(dialog.view(), WifiSetupDialogState::View::setup);

    dialog.ssidText = QStringLiteral("Lab & Co 5G");
    dialog.passwordText = QStringLiteral("p@ss word+1");
    test::await(dialog.submitWifiSetup());
    EXPECT_EQ(presenter.notices.value(1), "Credentials saved. Device is rebooting...");
    EXPECT_EQ(emulator_->device().wifi().network(), "Lab & Co 5G");
    test::await(dialog.fetchDeviceWifiStatus());
    EXPECT_EQ(dialog.view(), WifiSetupDialogState::View::connected);
}

// Both inputs on the generator, CH2 sampled half a sample after CH1.
class ThroughEmulatorE2E : public EmulatorE2E {
protected:
    void configure(emulator::EmulatorOptions& options) override {
        options.device.circuit = emulator::Circuit{emulator::Circuit::Kind::thru};
        options.device.skewSamples = 0.5;
    }
};

TEST_F(ThroughEmulatorE2E, CalibratedASweepReadsZeroWhereUncorrectedThePhaseGrowsWithFrequency) {
    test::FakeContext ctx;
    ResponseScreenState state(ctx.context,
                              ResponseRoute{networkDevice(emulator_->deviceAddress())});
    state.setStartHz(30);
    state.setStopHz(12000);
    state.setPoints(7);
    const auto sweep = [&] {
        state.startOrStop();
        // It starts once the device's serial number says which calibration applies.
        return runUntil([&] { return state.running(); }) &&
               runUntil([&] { return !state.running(); }, 100, 3000);
    };
    ASSERT_TRUE(sweep());
    ASSERT_EQ(state.points().size(), 7u);
    for (const ResponsePoint& p : state.points()) {
        SCOPED_TRACE(p.frequencyHz);
        const double radiansPerSample =
            2 * std::numbers::pi * p.frequencyHz * twoChannelSampleSeconds(p.timebaseIndex);
        EXPECT_NEAR(p.phaseDeg, 0.5 * radiansPerSample * 180 / std::numbers::pi, 0.3);
        EXPECT_NEAR(p.gainDb, 0, 0.05);
    }
    EXPECT_GT(state.points().back().phaseDeg, 3);

    state.calibrate();
    ASSERT_TRUE(runUntil([&] { return !state.calibrating(); }, 100, 3000));
    ASSERT_TRUE(state.calibration()) << ctx.presenter.notices.join('\n').toStdString();
    EXPECT_NEAR(state.calibration()->skewSamples, 0.5, 0.02);
    EXPECT_TRUE(QFile::exists(ThroughCalibrationStore::pathFor(QStringLiteral("VESK-EMU-0001"))));

    ASSERT_TRUE(sweep());
    ASSERT_EQ(state.points().size(), 7u);
    for (const ResponsePoint& p : state.points()) {
        SCOPED_TRACE(p.frequencyHz);
        EXPECT_NEAR(p.gainDb, 0, 0.05);
        EXPECT_NEAR(p.phaseDeg, 0, 0.3);
    }
    state.close();
}

} // namespace
} // namespace vesk
