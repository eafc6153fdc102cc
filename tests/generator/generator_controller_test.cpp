#include "device/scope_client.h"
#include "generator/generator_controller.h"

#include "fake_device.h"
#include "fake_navigator.h"
#include "manual_clock.h"
#include "scripted_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace vesk {
namespace {

using test::Route;

// A generator setting the device did not take, even when sent once more, is told in a notice; one
// taken the second time, or overtaken by a newer one for the same setting, says nothing.
TEST(GeneratorController, ASettingTheDeviceDidNotTakeIsTold) {
    test::ManualScheduler clock;
    test::FakeHttpServer device;
    test::ReplyCounter replies{device};
    test::FakeContext ctx;
    GeneratorController generator(ctx.context, std::make_shared<ScopeClient>(device.address()));
    const struct {
        const char* path;
        Route route;
        std::function<void()> change;
        std::size_t sends;  // before the first is given up on
        const char* notice; // none: nothing to tell
    } cases[] = {
        {"/api/v1/generator/waveform",
         {.status = 500},
         [&] { generator.setWaveform(Waveform::square); },
         1,
         "Waveform could not be set: HTTP status 500"},
        {"/api/v1/generator/frequency",
         {.mode = Route::Mode::closeEarly},
         [&] { generator.setFrequency(440); },
         1,
         "Frequency could not be set: connection closed by the device"},
        {"/api/v1/generator/dc",
         {.mode = Route::Mode::hang},
         [&] { generator.setDcLevel(1.5); },
         1,
         "DC level could not be set: no answer within the time limit"},
        {"/api/v1/generator/frequency",
         {.mode = Route::Mode::hang},
         [&] {
             generator.setFrequency(100);
             generator.setFrequency(200); // the later value is the one that counts
         },
         2,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ctx.presenter.notices.clear();
        device.setRoute(c.path, c.route);
        const std::size_t before = device.requestsTo(c.path).size();
        c.change();
        if (c.route.mode == Route::Mode::hang) {
            ASSERT_TRUE(test::spinUntil(
                [&] { return device.requestsTo(c.path).size() == before + c.sends; }));
            if (!c.notice) // the newer command gets through when sent again
                device.setRoute(c.path, {.body = "{}"});
            clock.advance(Device::controlTimeLimitMs);
            ASSERT_TRUE(test::spinUntil(
                [&] { return device.requestsTo(c.path).size() == before + c.sends + 1; }));
            if (c.notice) // sent once more into the same silence
                clock.advance(Device::controlTimeLimitMs);
        }
        ASSERT_TRUE(replies.waitUntilIdle());
        if (c.notice) {
            ASSERT_TRUE(test::spinUntil([&] { return !ctx.presenter.notices.isEmpty(); }));
            EXPECT_EQ(ctx.presenter.notices, QStringList{c.notice});
        } else {
            EXPECT_TRUE(ctx.presenter.notices.isEmpty());
        }
    }
    // The generator shows what was chosen until the device reports otherwise.
    EXPECT_EQ(generator.settings().waveform, Waveform::square);

    // A generator that went away tells nothing.
    ctx.presenter.notices.clear();
    device.setRoute("/api/v1/generator/waveform", {.status = 500});
    generator.setWaveform(Waveform::triangle);
    generator.close();
    ASSERT_TRUE(test::spinUntil(
        [&] { return device.requestsTo("/api/v1/generator/waveform").size() == 4; }));
    ASSERT_TRUE(replies.waitUntilIdle());
    EXPECT_TRUE(ctx.presenter.notices.isEmpty());
}

// A value the generator does not take is refused before anything goes out, with the same answer
// whichever device is behind it; the window's fields clamp to the same limits, so only an outside
// caller (a script, remote control) meets the refusal.
TEST(GeneratorController, AValueOutsideTheLimitsIsRefusedTheSameWayForEveryDevice) {
    test::ManualScheduler clock;
    test::FakeHttpServer network;
    const auto demo = std::make_shared<test::ScriptedDevice>();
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
        std::vector<std::size_t> sent;
        for (const std::shared_ptr<Device>& device :
             {std::shared_ptr<Device>(std::make_shared<ScopeClient>(network.address())),
              std::shared_ptr<Device>(demo)}) {
            test::FakeContext ctx;
            GeneratorController generator(ctx.context, device);
            const std::size_t onTheWire = network.requests().size();
            const std::size_t before = onTheWire + demo->frequencies.size() +
                                       demo->dcLevels.size() + demo->waveforms.size();
            answers.push_back(c.command(generator));
            if (c.refusal.isEmpty() && device != demo) {
                ASSERT_TRUE(network.waitForRequests(onTheWire + 1));
            }
            sent.push_back(network.requests().size() + demo->frequencies.size() +
                           demo->dcLevels.size() + demo->waveforms.size() - before);
            settings.push_back(generator.settings());
        }
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(answers[i].isAccepted(), c.refusal.isEmpty()) << i;
            EXPECT_EQ(answers[i].reason(), c.refusal) << i;
            EXPECT_EQ(sent[i], c.refusal.isEmpty() ? 1u : 0u) << i;
            if (!c.refusal.isEmpty()) {
                EXPECT_EQ(settings[i].frequency, GeneratorSettings{}.frequency);
                EXPECT_EQ(settings[i].dcLevel, GeneratorSettings{}.dcLevel);
                EXPECT_EQ(settings[i].waveform, GeneratorSettings{}.waveform);
            }
        }
    }
}

} // namespace
} // namespace vesk
