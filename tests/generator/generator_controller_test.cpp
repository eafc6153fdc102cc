#include "generator/generator_controller.h"

#include "device_test.h"
#include "fake_navigator.h"
#include "manual_clock.h"
#include "recording_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace vesk {
namespace {

using test::Call;

// A generator setting the device did not take is told in a notice; one overtaken by a newer one
// for the same setting says nothing.
TEST(GeneratorController, ASettingTheDeviceDidNotTakeIsTold) {
    test::ManualScheduler clock;
    test::FakeContext ctx;
    const auto device = std::make_shared<test::RecordingDevice>();
    GeneratorController generator(ctx.context, device);
    const struct {
        std::vector<Call> sent;
        DeviceFailure failure; // of the first command sent
        std::function<void()> change;
        const char* notice; // none: nothing to tell
    } cases[] = {
        {{{"setWaveform", "square"}},
         test::httpFailure(500),
         [&] { generator.setWaveform(Waveform::square); },
         "Waveform could not be set: HTTP status 500"},
        {{{"setFrequency", "440 Hz"}},
         test::failureOf(FailureKind::closed, "RemoteHostClosedError"),
         [&] { generator.setFrequency(440); },
         "Frequency could not be set: connection closed by the device"},
        {{{"setDcLevel", "1.5 V"}},
         test::failureOf(FailureKind::timedOut, "timed out"),
         [&] { generator.setDcLevel(1.5); },
         "DC level could not be set: no answer within the time limit"},
        {{{"setFrequency", "100 Hz"}, {"setFrequency", "200 Hz"}},
         test::failureOf(FailureKind::superseded, "lost"),
         [&] {
             generator.setFrequency(100);
             generator.setFrequency(200); // the later value is the one that counts
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.front().text().toStdString());
        ctx.presenter.notices.clear();
        device->clearCalls();
        device->answerNext(c.sent.front().operation,
                           {.failure = c.failure, .delayMs = Device::controlTimeLimitMs});
        c.change();
        clock.advance(Device::controlTimeLimitMs);
        EXPECT_EQ(device->commands(), c.sent);
        if (c.notice)
            EXPECT_EQ(ctx.presenter.notices, QStringList{c.notice});
        else
            EXPECT_TRUE(ctx.presenter.notices.isEmpty());
    }
    // The generator shows what was chosen until the device reports otherwise.
    EXPECT_EQ(generator.settings().waveform, Waveform::square);

    // A generator that went away tells nothing.
    ctx.presenter.notices.clear();
    device->answerNext("setWaveform", {.held = true});
    generator.setWaveform(Waveform::triangle);
    generator.close();
    device->release("setWaveform", 0, {.failure = test::httpFailure(500)});
    EXPECT_TRUE(ctx.presenter.notices.isEmpty());
}

// A value the generator does not take is refused before anything goes out, with the same answer
// whichever device is behind it; the window's fields clamp to the same limits, so only an outside
// caller (a script, remote control) meets the refusal.
TEST(GeneratorController, AValueOutsideTheLimitsIsRefusedTheSameWayForEveryDevice) {
    test::ManualScheduler clock;
    // The demo, and a device on the network that tells its firmware in its status record.
    const auto demo = std::make_shared<test::RecordingDevice>();
    const auto network = std::make_shared<test::RecordingDevice>();
    network->firmwareGates = true;
    network->answer("fetchStatus", {.value = test::jsonObject(R"({"firmware_version": "2.1.0"})")});
    const QString frequencyLimits = "The generator takes 0.3 Hz to 15258 Hz.";
    const QString levelLimits = "The generator takes a DC level of 0 V to 5 V.";
    const QString slotLimits = "The generator has arbitrary-waveform slots 0 to 3.";
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::function<CommandAnswer(GeneratorController&)> command;
        QString refusal; // empty: taken
    } cases[] = {
        {"20 kHz", [](GeneratorController& g) { return g.setFrequency(20000); }, frequencyLimits},
        {"0.1 Hz", [](GeneratorController& g) { return g.setFrequency(0.1); }, frequencyLimits},
        {"no number", [&](GeneratorController& g) { return g.setFrequency(notANumber); },
         frequencyLimits},
        {"5.5 V", [](GeneratorController& g) { return g.setDcLevel(5.5); }, levelLimits},
        {"-0.1 V", [](GeneratorController& g) { return g.setDcLevel(-0.1); }, levelLimits},
        {"slot 4", [](GeneratorController& g) { return g.playArbitrarySlot(4); }, slotLimits},
        {"slot -1", [](GeneratorController& g) { return g.playArbitrarySlot(-1); }, slotLimits},
        {"editor of slot 4", [](GeneratorController& g) { return g.openArbitraryEditor(4); },
         slotLimits},
        {"the upper limit", [](GeneratorController& g) { return g.setFrequency(15258); },
         QString()},
        {"5 V", [](GeneratorController& g) { return g.setDcLevel(5); }, QString()},
        {"slot 3", [](GeneratorController& g) { return g.playArbitrarySlot(3); }, QString()},
    };
    for (const auto& c : cases) {
        std::vector<CommandAnswer> answers;
        std::vector<GeneratorSettings> settings;
        std::vector<std::size_t> sent, asked;
        for (const std::shared_ptr<test::RecordingDevice>& device : {network, demo}) {
            test::FakeContext ctx;
            GeneratorController generator(ctx.context, device);
            device->clearCalls();
            answers.push_back(c.command(generator));
            sent.push_back(device->commands().size());
            asked.push_back(device->calls().size());
            settings.push_back(generator.settings());
        }
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(answers[i].isAccepted(), c.refusal.isEmpty()) << i;
            EXPECT_EQ(answers[i].reason(), c.refusal) << i;
            EXPECT_EQ(sent[i], c.refusal.isEmpty() ? 1u : 0u) << i;
            if (!c.refusal.isEmpty()) {
                EXPECT_EQ(asked[i], 0u) << i; // not even the firmware is asked for
                EXPECT_EQ(settings[i].frequency, GeneratorSettings{}.frequency);
                EXPECT_EQ(settings[i].dcLevel, GeneratorSettings{}.dcLevel);
                EXPECT_EQ(settings[i].waveform, GeneratorSettings{}.waveform);
            }
        }
    }
}

} // namespace
} // namespace vesk
