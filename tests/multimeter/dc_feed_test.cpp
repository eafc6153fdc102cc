#include "multimeter/dc_feed.h"

#include "multimeter/beep_service.h"
#include "settings/theme_manager.h"

#include "await.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"
#include "recording_device.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// A feed with ranges of its own (no scope behind it) and a beep service of its own.
struct Feed {
    explicit Feed(std::shared_ptr<Device> device)
        : feed(std::move(device), beep, ThemeManager::instance(),
               ChannelRanges{[this](int channel) { return scales[channel - 1]; },
                             [this](int channel, int index) {
                                 scales[channel - 1] = index;
                                 set.emplace_back(channel, index);
                             }}) {
        ThemeManager::instance().resetToDefaults(); // beep on, threshold 5 ohms
    }
    test::FakeContext ctx;
    BeepService beep;
    int scales[2] = {0, 0};
    // The scale indexes given to the channels, in order.
    std::vector<std::pair<int, int>> set;
    DcFeed feed;
};

// The sound system is started when a DC view opens, so that the first continuity beeps at once;
// the program's start and the oscilloscope alone never start it, nor does a view with the beep
// switched off.
TEST(DcFeed, ADcViewWarmsTheBeepUpWhenTheBeepIsOn) {
    test::ManualScheduler clock;
    test::FakeServices services;
    Feed f(std::make_shared<test::RecordingDevice>());
    f.feed.setView(MainView::chart);
    EXPECT_TRUE(services.audio.prepared.empty());
    ThemeManager::instance().continuityBeepEnabled.set(false);
    f.feed.setView(MainView::multimeter);
    EXPECT_TRUE(services.audio.prepared.empty());
    ThemeManager::instance().continuityBeepEnabled.set(true);
    f.feed.setView(MainView::trend);
    ASSERT_EQ(services.audio.prepared.size(), 1u);
    EXPECT_TRUE(services.audio.prepared[0].endsWith(BeepService::loopFileName));
    EXPECT_TRUE(services.audio.plays.empty());
}

// The readings start on the largest range of both channels; the chart gets its scales back when
// the DC views are left, whatever the range buttons did meanwhile, and only once.
TEST(DcFeed, TheDcViewsPutTheChartsScalesAsideAndGiveThemBack) {
    test::ManualScheduler clock;
    test::FakeServices services;
    Feed f(std::make_shared<test::RecordingDevice>());
    using Set = std::vector<std::pair<int, int>>;
    f.scales[0] = 4;
    f.scales[1] = 5;
    f.feed.setView(MainView::multimeter);
    EXPECT_EQ(f.set, (Set{{1, 0}, {2, 0}}));
    f.feed.rangeDown(2);
    f.feed.setView(MainView::trend);
    EXPECT_EQ(f.set, (Set{{1, 0}, {2, 0}, {2, 3}}));
    f.set.clear();
    f.feed.setView(MainView::chart);
    EXPECT_EQ(f.set, (Set{{1, 4}, {2, 5}}));
    f.set.clear();
    f.feed.setView(MainView::chart);
    EXPECT_TRUE(f.set.empty());
}

// Requests start 200 ms apart; an answer without a reading keeps the last one and stops the beep.
TEST(DcFeed, RequestsStart200msApartAndAFailureKeepsTheLastReading) {
    test::ManualScheduler clock;
    test::FakeServices services;
    const auto device = std::make_shared<test::RecordingDevice>();
    Feed f(device);
    f.feed.setView(MainView::multimeter);
    device->answer("fetchDC", {.value = DcReading{1.5, -2, 3}});
    f.feed.tick();
    ASSERT_TRUE(f.feed.state().reading.has_value());
    EXPECT_EQ(f.feed.state().reading->ch1Volts, 1.5);
    EXPECT_EQ(f.feed.state().reading->resistance, 3);
    EXPECT_TRUE(f.beep.isPlaying());
    clock.advance(100); // 100 ms after the last start: no request
    f.feed.tick();
    EXPECT_EQ(device->count("fetchDC"), 1u);

    const DeviceFailure failures[] = {
        test::failureOf(FailureKind::malformed, "no resistance_true_r"),
        test::failureOf(FailureKind::timedOut, "timed out"),
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.detail.toStdString());
        device->answer("fetchDC", {.value = DcReading{1, 1, 1}});
        clock.advance(200);
        f.feed.tick();
        ASSERT_TRUE(f.beep.isPlaying());
        device->answer("fetchDC", {.failure = failure});
        clock.advance(200);
        f.feed.tick();
        EXPECT_FALSE(f.beep.isPlaying());
        EXPECT_EQ(f.feed.state().reading->ch1Volts, 1);
        EXPECT_EQ(f.feed.state().reading->resistance, 1);
    }
    EXPECT_EQ(device->timesOf("fetchDC"), (std::vector<std::int64_t>{0, 300, 500, 700, 900}));
}

// The range buttons step each channel between gains 1, 10 and 100 and show the gain.
TEST(DcFeed, RangeButtonsStepTheChannelsGain) {
    test::FakeServices services;
    Feed f(std::make_shared<test::RecordingDevice>());
    f.feed.rangeDown(1);
    f.feed.rangeDown(1);
    f.feed.rangeDown(1); // no smaller range
    f.feed.rangeUp(2);   // no larger range
    EXPECT_EQ(f.scales[0], 6);
    EXPECT_EQ(f.scales[1], 0);
    EXPECT_EQ(f.feed.gain(1), 100);
    EXPECT_EQ(f.feed.gain(2), 1);
}

// Answers are taken only while their view is shown and acquisition runs, and only when newer than
// the last one taken; a failure silences the beep.
TEST(DcFeed, OnlyCurrentAnswersCount) {
    test::ManualScheduler clock;
    test::FakeServices services;
    auto device = std::make_shared<test::RecordingDevice>();
    device->answer("fetchDC", {.held = true});
    Feed f(device);
    const DcReading shorted{0, 0, 1};
    const auto ask = [&] {
        clock.advance(200);
        f.feed.tick();
        return device->heldCalls("fetchDC") - 1;
    };
    EXPECT_EQ(device->heldCalls("fetchDC"), 0u);
    f.feed.tick(); // no view shown: nothing asked
    EXPECT_EQ(device->heldCalls("fetchDC"), 0u);

    f.feed.setView(MainView::multimeter);
    const auto beforeLeaving = ask();
    f.feed.setView(MainView::chart);
    device->release("fetchDC", beforeLeaving, {.value = shorted});
    EXPECT_FALSE(f.beep.isPlaying());

    f.feed.setView(MainView::trend);
    const auto beforePause = ask();
    f.feed.setPaused(true);
    device->release("fetchDC", beforePause, {.value = shorted});
    EXPECT_FALSE(f.beep.isPlaying());
    EXPECT_TRUE(f.feed.state().ch1History.empty());
    f.feed.tick();
    EXPECT_EQ(device->heldCalls("fetchDC"), 2u); // nothing is asked while paused

    f.feed.setPaused(false);
    const auto first = ask();
    const auto second = ask();
    device->release("fetchDC", second, {.value = shorted});
    EXPECT_TRUE(f.beep.isPlaying());
    device->release("fetchDC", first, {.value = DcReading{5, 5, 1e6}}); // overtaken
    EXPECT_TRUE(f.beep.isPlaying());
    EXPECT_EQ(f.feed.state().ch1History.size(), 1u);

    const auto failing = ask();
    device->release("fetchDC", failing,
                    {.failure = DeviceFailure{FailureKind::timedOut, 0, "late"}});
    EXPECT_FALSE(f.beep.isPlaying());

    // Going back to the chart silences it, and so does closing the screen.
    device->release("fetchDC", ask(), {.value = shorted});
    ASSERT_TRUE(f.beep.isPlaying());
    f.feed.setView(MainView::chart);
    EXPECT_FALSE(f.beep.isPlaying());
    f.feed.setView(MainView::multimeter);
    device->release("fetchDC", ask(), {.value = shorted});
    ASSERT_TRUE(f.beep.isPlaying());
    f.feed.close();
    EXPECT_FALSE(f.beep.isPlaying());
}

} // namespace
} // namespace vesk
