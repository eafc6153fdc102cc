#include "device/simulated_device.h"
#include "scope/scope_screen_state.h"
#include "settings/theme_manager.h"
#include "signal/ranging.h"

#include "fake_device.h"
#include "fake_navigator.h"
#include "manual_clock.h"
#include "steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vesk {
namespace {

// The demo, with the time of every command and of every frame request.
class TimedDemo : public SimulatedDevice {
public:
    struct Event {
        std::int64_t atMs;
        bool frame; // else a command
    };
    std::vector<Event> events;
    bool failFrames = false;

    QCoro::Task<DeviceResult<Channels>> fetchTrace() override {
        events.push_back({Scheduler::current().nowMs(), true});
        if (failFrames)
            return failure();
        return SimulatedDevice::fetchTrace();
    }
    QCoro::Task<DeviceResult<Done>> setTimebase(Timebase timebase) override {
        events.push_back({Scheduler::current().nowMs(), false});
        return SimulatedDevice::setTimebase(timebase);
    }
    QCoro::Task<DeviceResult<Done>> setVerticalGain(int channel, GainStep step) override {
        events.push_back({Scheduler::current().nowMs(), false});
        return SimulatedDevice::setVerticalGain(channel, step);
    }

private:
    static QCoro::Task<DeviceResult<Channels>> failure() {
        co_return DeviceFailure{FailureKind::timedOut, 0, QStringLiteral("Timeout")};
    }
};

class AutosetTest : public ::testing::Test {
protected:
    test::ManualScheduler clock;
    test::FakeContext ctx;
    std::shared_ptr<TimedDemo> demo = std::make_shared<TimedDemo>();
    ScopeScreenState scope{ctx.context, demo};
    MockDataGenerator& generator = demo->generator();

    void SetUp() override {
        ThemeManager::instance().persistenceEnabled.set(false);
        scope.open();
        clock.advance(250); // a few frames of the poll
    }

    // Runs the set-up on the manual clock, 10 ms at a time.
    AutosetOutcome autoset() {
        std::optional<AutosetOutcome> outcome;
        auto runner = [&]() -> QCoro::Task<> { outcome = co_await scope.autoset(); };
        auto running = runner();
        for (int ms = 0; ms < 20000 && !outcome; ms += 10) {
            clock.advance(10);
            test::spinUntil([&] { return outcome.has_value(); }, 0);
        }
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(AutosetOutcome::closed);
    }

    // How many divisions a channel's trace spans in a frame taken now.
    double spanDivisions(int channel) {
        const QByteArray raw = generator.generateTrace();
        double low = 4095, high = 0;
        for (int k = channel - 1; k < 512; k += 2) {
            const auto word =
                static_cast<std::uint16_t>(static_cast<unsigned char>(raw[2 * k]) |
                                           static_cast<unsigned char>(raw[2 * k + 1]) << 8) &
                0x0FFF;
            low = std::min<double>(low, word);
            high = std::max<double>(high, word);
        }
        const int scale = scope.state().scaleIndex(channel);
        const ChannelCalibration& c = scope.state().calibration(channel);
        return (countsToVolts(high, c, scale) - countsToVolts(low, c, scale)) /
               voltsPerDivTable[static_cast<std::size_t>(scale)];
    }

    // Every frame the set-up used was asked for after the answer to its last command, and a
    // whole acquisition later; there were at most twelve.
    void expectFramesAfterCommands(std::size_t since) {
        std::optional<std::int64_t> command;
        std::size_t frames = 0;
        for (std::size_t i = since; i < demo->events.size(); ++i) {
            const TimedDemo::Event& e = demo->events[i];
            if (!e.frame) {
                command = e.atMs;
                continue;
            }
            ++frames;
            ASSERT_TRUE(command) << "a frame before the first command";
            EXPECT_GE(e.atMs - *command, minFrameIntervalMs);
        }
        EXPECT_GE(frames, 1u);
        EXPECT_LE(frames, 12u);
    }
};

// The demo's sine at several frequencies and shapes, after the user turned CH1 to 5 V/div: the
// time base shows 2 to 5 periods, each trace spans 4 to 6 divisions, the trigger sits at the
// middle of CH1's swing and in the middle of the window.
TEST_F(AutosetTest, SetsTimebaseGainsAndTriggerFromTheSignal) {
    struct Case {
        int waveform;
        double hertz;
        int timebase;
    };
    const std::vector<Case> cases{
        {0, 1000, 2}, {0, 50, 6}, {0, 15000, 0}, {1, 300, 4}, {2, 200, 4}, {0, 10, 8}, {0, 3, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.waveform << " " << c.hertz);
        generator.waveformType = c.waveform;
        generator.frequencyHz = c.hertz;
        scope.setVoltsPerDiv(1, GainStep::fromIndex(0).value());
        scope.setTimebase(Timebase::fromIndex(c.timebase == 8 ? 0 : 8).value());
        scope.moveTrigger(0.8, 40);
        clock.advance(300);
        const std::size_t since = demo->events.size();

        EXPECT_EQ(autoset(), AutosetOutcome::set);
        expectFramesAfterCommands(since);
        const ScopeState& s = scope.state();
        EXPECT_EQ(s.timebaseIndex, c.timebase);
        EXPECT_EQ(generator.sampleRateIndex, c.timebase); // the device has it too
        EXPECT_EQ(generator.ch1GainIndex, s.ch1ScaleIndex);
        EXPECT_EQ(generator.ch2GainIndex, s.ch2ScaleIndex);
        EXPECT_EQ(s.ch1ScaleIndex, 3); // 1 V amplitude at 0.5 V/div: 4 divisions
        EXPECT_EQ(s.ch2ScaleIndex, 4); // 0.5 V at 0.25 V/div
        if (c.hertz >= 5) {
            EXPECT_NEAR(spanDivisions(1), 4.0, 0.2);
            EXPECT_NEAR(spanDivisions(2), 4.0, 0.2);
            EXPECT_NEAR(s.triggerLevel, 0.0, 0.05);
        }
        EXPECT_EQ(s.triggerPosition, 128.0);
        EXPECT_TRUE(ctx.presenter.notices.isEmpty())
            << ctx.presenter.notices.join('|').toStdString();
        EXPECT_TRUE(scope.isPolling()); // acquisition goes on as before
    }
}

// A flat input (the DC level at 0 V, an arbitrary slot the demo plays flat) has no period: every
// shown channel goes to the largest volts per division, and the user hears why.
TEST_F(AutosetTest, FlatSignalGetsTheLargestScaleAndANotice) {
    for (const int waveform : {3, 5}) {
        SCOPED_TRACE(waveform);
        ctx.presenter.notices.clear();
        generator.waveformType = waveform;
        generator.dcVolts = 0;
        scope.setVoltsPerDiv(1, GainStep::fromIndex(4).value());
        scope.setVoltsPerDiv(2, GainStep::fromIndex(6).value());
        scope.setTimebase(Timebase::fromIndex(0).value());
        clock.advance(300);
        const std::size_t since = demo->events.size();

        EXPECT_EQ(autoset(), AutosetOutcome::noPeriodicSignal);
        expectFramesAfterCommands(since);
        EXPECT_EQ(scope.state().ch1ScaleIndex, 0);
        EXPECT_EQ(scope.state().ch2ScaleIndex, 0);
        EXPECT_EQ(generator.ch1GainIndex, 0);
        EXPECT_EQ(ctx.presenter.notices, QStringList{"Autoset: no periodic signal found"});
    }
}

// Paused, the set-up holds its last frame, drawn with the new settings; a failing device stops it
// with a notice, and polling resumes.
TEST_F(AutosetTest, PausedHoldsTheLastFrameAndAFailureStops) {
    scope.toggleFetching();
    scope.toggleFetching(); // pause
    ASSERT_EQ(scope.state().fetchMode, FetchMode::pause);
    EXPECT_EQ(autoset(), AutosetOutcome::set);
    EXPECT_FALSE(scope.isPolling());
    EXPECT_EQ(scope.state().timebaseIndex, 2);
    EXPECT_EQ(scope.state().capture.timebaseIndex, 3);  // where the period was seen
    EXPECT_EQ(scope.state().triggerIndexInWindow, 128); // triggered in the middle of the window

    scope.toggleFetching(); // play
    demo->failFrames = true;
    EXPECT_EQ(autoset(), AutosetOutcome::failed);
    EXPECT_EQ(ctx.presenter.notices.size(), 1);
    EXPECT_TRUE(ctx.presenter.notices.front().startsWith("Autoset stopped: "));
    EXPECT_TRUE(scope.isPolling());
}

} // namespace
} // namespace vesk
