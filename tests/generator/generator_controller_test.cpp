#include "device/scope_client.h"
#include "generator/generator_controller.h"

#include "fake_device.h"
#include "fake_navigator.h"
#include "manual_clock.h"

#include <gtest/gtest.h>

#include <functional>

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

} // namespace
} // namespace vesk
