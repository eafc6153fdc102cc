#include "generator/arbitrary_editor_route.h"
#include "generator/signal_generator_panel_state.h"

#include "await.h"
#include "fake_device.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"
#include "recording_device.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Call;

// A generator panel on a controller of a device that records what it is sent.
struct Panel {
    explicit Panel(int waveform = 0, double frequency = 1000, double dc = 0) {
        DeviceParams params;
        params.waveform = waveform;
        params.frequency = frequency;
        params.dcValue = dc / 5 * 256;
        generator.applyDeviceParams(params);
        state = std::make_unique<SignalGeneratorPanelState>(generator);
    }
    // What the device reports at a status sync.
    void report(int waveform, double frequency, double dc) {
        DeviceParams params;
        params.waveform = waveform;
        params.frequency = frequency;
        params.dcValue = dc / 5 * 256;
        generator.applyDeviceParams(params);
    }
    test::FakeContext ctx;
    std::shared_ptr<test::RecordingDevice> device = std::make_shared<test::RecordingDevice>();
    GeneratorController generator{ctx.context, device};
    std::unique_ptr<SignalGeneratorPanelState> state;
};

// A slider dragged for two seconds, a movement every 50 ms: the first value goes at once, then
// about every 300 ms, and the last value once more 300 ms after the last movement.
TEST(GeneratorPanel, ThrottleSendsAtOnceThenEvery300msAndTheLastValue) {
    test::ManualScheduler clock;
    clock.advance(1000);
    Panel p;
    auto& panel = *p.state;
    const auto& sent = *p.device;
    for (int i = 0; i <= 40; ++i) {
        panel.onFreqChangedThrottled(100 + i);
        clock.advance(50);
    }
    clock.advance(300);
    std::vector<std::int64_t> times;
    for (const std::int64_t at : sent.timesOf("setFrequency"))
        times.push_back(at - 1000);
    // Sent at once at 0, then at the first movement more than 300 ms after the last send: 350,
    // 700, ...; nothing else while dragging; the trailing send 300 ms after the last movement.
    EXPECT_EQ(times, (std::vector<std::int64_t>{0, 350, 700, 1050, 1400, 1750, 2300}));
    EXPECT_EQ(sent.calls("setFrequency").back(), (Call{"setFrequency", "140 Hz"}));
    EXPECT_EQ(panel.frequencyText(), "140.0");

    // The DC throttle is separate; a panel that went away drops its trailing send.
    panel.onVoltChangedThrottled(1.0);
    panel.onVoltChangedThrottled(1.5);
    panel.dispose();
    clock.advance(1000);
    EXPECT_EQ(sent.calls("setDcLevel"), (std::vector<Call>{{"setDcLevel", "1 V"}}));
}

TEST(GeneratorPanel, TextStepsAndSlider) {
    test::ManualScheduler clock;
    Panel p;
    auto& panel = *p.state;
    const auto& sent = *p.device;
    const struct {
        const char* typed;
        const char* sent;
        const char* shown;
    } frequencies[] = {{"abc", "0.3 Hz", "0.3"},
                       {"99999", "15258 Hz", "15258.0"},
                       {" 440.25 ", "440.25 Hz", "440.3"},
                       {"", "0.3 Hz", "0.3"},
                       {"-5", "0.3 Hz", "0.3"},
                       {"inf", "15258 Hz", "15258.0"},
                       {"1e999", "15258 Hz", "15258.0"},
                       {"-1e999", "0.3 Hz", "0.3"},
                       {"nan", "0.3 Hz", "0.3"}};
    const auto lastFrequency = [&] { return sent.calls("setFrequency").back().arguments; };
    const auto lastLevel = [&] { return sent.calls("setDcLevel").back().arguments; };
    for (const auto& c : frequencies) {
        clock.advance(1000);
        panel.submitFreq(c.typed);
        EXPECT_EQ(lastFrequency(), c.sent) << c.typed;
        EXPECT_EQ(panel.frequencyText(), c.shown) << c.typed;
    }
    clock.advance(1000);
    panel.submitVolt("");
    EXPECT_EQ(lastLevel(), "0 V");
    EXPECT_EQ(panel.voltageText(), "0.00");
    clock.advance(1000);
    panel.submitVolt("7");
    EXPECT_EQ(lastLevel(), "5 V");

    // Minus at the lower limit keeps it (and sends it again after 300 ms).
    panel.setFrequencyStep(1000);
    clock.advance(1000);
    panel.submitFreq("0.3");
    clock.advance(301);
    panel.stepFrequency(-1);
    EXPECT_EQ(sent.timesOf("setFrequency").back(), clock.nowMs());
    EXPECT_EQ(lastFrequency(), "0.3 Hz");
    panel.setVoltageStep(0.01);
    clock.advance(1000);
    panel.stepVoltage(+1); // 5.01 is above the limit
    EXPECT_EQ(lastLevel(), "5 V");
    clock.advance(1000);
    panel.stepVoltage(-1);
    EXPECT_EQ(lastLevel(), "4.99 V");

    EXPECT_DOUBLE_EQ(SignalGeneratorPanelState::frequencyAt(0), 0.3);
    EXPECT_NEAR(SignalGeneratorPanelState::frequencyAt(1), 15258, 1e-9);
    EXPECT_NEAR(SignalGeneratorPanelState::frequencyAt(0.5), 67.66, 0.01);
    EXPECT_DOUBLE_EQ(SignalGeneratorPanelState::sliderPosition(0.01), 0);
    EXPECT_DOUBLE_EQ(SignalGeneratorPanelState::sliderPosition(1e6), 1);
    EXPECT_NEAR(SignalGeneratorPanelState::sliderPosition(67.66), 0.5, 1e-4);

    const QStringList steps = {SignalGeneratorPanelState::formatFreqStep(0.1),
                               SignalGeneratorPanelState::formatFreqStep(10),
                               SignalGeneratorPanelState::formatFreqStep(1000),
                               SignalGeneratorPanelState::formatVoltStep(0.01),
                               SignalGeneratorPanelState::formatVoltStep(1.0)};
    EXPECT_EQ(steps, QStringList({"0.1 Hz", "10 Hz", "1 kHz", "0.01 V", "1.0 V"}));
}

TEST(GeneratorPanel, DeviceEchoesWithinTheToleranceKeepTheUsersValue) {
    test::ManualScheduler clock;
    Panel p(0, 1000, 1.0);
    auto& panel = *p.state;
    panel.submitFreq("1000.04");
    panel.submitVolt("1.2345");
    EXPECT_EQ(panel.frequencyText(), "1000.0");
    p.report(0, 1000.09, 1.2340);
    EXPECT_DOUBLE_EQ(panel.localFrequency(), 1000.04);
    EXPECT_DOUBLE_EQ(panel.localVoltage(), 1.2345);
    p.report(0, 1200.09, 2.5);
    EXPECT_DOUBLE_EQ(panel.localFrequency(), 1200.09);
    EXPECT_EQ(panel.frequencyText(), "1200.1");
    EXPECT_EQ(panel.voltageText(), "2.50");
}

TEST(GeneratorPanel, ArbButtonPickerAndGate) {
    test::ManualScheduler clock;
    Panel p(6);
    auto& panel = *p.state;
    const auto& sent = *p.device;
    EXPECT_TRUE(panel.isArb());
    EXPECT_EQ(panel.arbSlot(), 2);
    EXPECT_FALSE(panel.showsDc());
    int pickers = 0;
    QObject::connect(&panel, &SignalGeneratorPanelState::slotPickerRequested, [&] { ++pickers; });
    test::await(panel.handleArbTap());
    EXPECT_EQ(pickers, 1);
    panel.chooseArbSlot(0);
    test::await(panel.handleArbLongPress());
    EXPECT_EQ(sent.commands(), (std::vector<Call>{{"setWaveform", "arbitrary slot 0"}}));
    // The long press opens the editor on the slot now chosen.
    ASSERT_EQ(p.ctx.navigator.moves.size(), 1u);
    EXPECT_EQ(p.ctx.navigator.moves[0].route.get<ArbitraryEditorRoute>().slot, 0);

    // Back on a sine, a tap switches to the last slot once the gate passed; a refused gate
    // changes nothing.
    p.report(0, 1000, 0);
    test::await(panel.handleArbTap());
    EXPECT_EQ(sent.commands().back(), (Call{"setWaveform", "arbitrary slot 0"}));
    Panel old;
    old.device->answer("supports", {.value = FeatureSupport{false, QStringLiteral("2.0.0")}});
    test::await(old.state->handleArbTap());
    test::await(old.state->handleArbLongPress());
    EXPECT_TRUE(old.device->commands().empty());
    EXPECT_TRUE(old.ctx.navigator.moves.empty());
    EXPECT_EQ(old.ctx.presenter.messages.size(), 2u);
}

} // namespace
} // namespace vesk
