#include "response/sweep_controller.h"

#include "await.h"
#include "manual_clock.h"
#include "qt_printers.h"
#include "sweep_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace vesk {
namespace {

using test::setUpOtherwise;
using test::SweepDevice;

struct SweepControllerTest : ::testing::Test {
    test::ManualScheduler clock;
    std::shared_ptr<SweepDevice> owner = std::make_shared<SweepDevice>();
    SweepDevice* device = owner.get();
    SweepController controller{owner};

    SweepControllerTest() { setUpOtherwise(*device); }

    SweepOutcome sweep(SweepSettings settings) {
        bool done = false;
        SweepOutcome outcome;
        // The lambda outlives its coroutine: a temporary one would be gone before the sweep ends.
        auto body = [&]() -> QCoro::Task<> {
            outcome = co_await controller.run(settings);
            done = true;
        };
        auto running = body();
        for (int i = 0; i < 100000 && !done; ++i)
            clock.advance(10);
        EXPECT_TRUE(done);
        return outcome;
    }

    DeviceParams params() { return test::await(device->fetchParams()).value(); }
};

SweepSettings fewPoints(int points = 4) {
    SweepSettings s;
    s.startHz = 10;
    s.stopHz = 10000;
    s.points = points;
    return s;
}

TEST_F(SweepControllerTest, TheDemoReadsHalfTheAmplitudeAQuarterPeriodAheadAtEveryPoint) {
    for (const ChannelRoles roles : {ChannelRoles::stimulusCh1, ChannelRoles::stimulusCh2}) {
        SweepSettings s; // 10 Hz to 10 kHz in 50 points
        s.roles = roles;
        s.framesPerPoint = 2;
        ASSERT_EQ(sweep(s).end, SweepEnd::completed);
        const double sign = roles == ChannelRoles::stimulusCh1 ? 1 : -1;
        ASSERT_EQ(controller.points().size(), 50u);
        for (const ResponsePoint& p : controller.points()) {
            SCOPED_TRACE(p.frequencyHz);
            EXPECT_NEAR(p.gainDb, sign * -6.02, 0.05);
            EXPECT_NEAR(p.phaseDeg, sign * 90, 0.5);
            EXPECT_FALSE(p.flags.any()) << flagNames(p.flags).size();
            EXPECT_EQ(p.frames, 2);
        }
    }
}

TEST_F(SweepControllerTest,
       CommandsComeInOrderAreAnsweredBeforeFramesAndTheFirstFrameAfterThemIsDropped) {
    SweepSettings s = fewPoints(3); // 10, 316.2, 10000 Hz
    ASSERT_EQ(sweep(s).end, SweepEnd::completed);
    EXPECT_FALSE(device->traceDuringCommand);
    const QStringList log = device->log();
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.mid(0, 3), (QStringList{"fetchStatus(10000 ms)", "setWaveform(sine)",
                                          "setChannelSelection(both)"}));
    // Put back: triangle at 123.5 Hz, 4 ms/div, CH1 at 500 mV/div, CH2 at 100 mV/div, CH1 only.
    EXPECT_EQ(log.mid(log.size() - 6),
              (QStringList{"setWaveform(triangle)", "setFrequency(123.5 Hz)", "setTimebase(4ms)",
                           "setVerticalGain(1, 500 mV/div)", "setVerticalGain(2, 100 mV/div)",
                           "setChannelSelection(ch1)"}));
    // Each point: its frequency, the time base that holds two periods, then frames; after any
    // command one frame more than the point keeps.
    QStringList points;
    int tracesSinceCommand = 0;
    for (const QString& entry : log.mid(3, log.size() - 9)) {
        if (entry == QLatin1String("fetchTrace()")) {
            ++tracesSinceCommand;
            continue;
        }
        if (tracesSinceCommand == 1)
            ADD_FAILURE() << "only the dropped frame followed a command before "
                          << entry.toStdString();
        tracesSinceCommand = 0;
        if (entry.startsWith(QLatin1String("setFrequency")) ||
            entry.startsWith(QLatin1String("setTimebase")))
            points << entry;
    }
    EXPECT_GE(tracesSinceCommand, 2);
    // 10 Hz fits twice into 4 ms/div, where the device is already.
    EXPECT_EQ(points,
              (QStringList{"setFrequency(10 Hz)",
                           "setFrequency(" + QString::number(std::sqrt(1e5), 'g', 15) + " Hz)",
                           "setTimebase(200us)", "setFrequency(10000 Hz)", "setTimebase(20us)"}));
    // Had a frame taken while a command arrived been measured, it would read 0 dB.
    for (const ResponsePoint& p : controller.points())
        EXPECT_NEAR(p.gainDb, -6.02, 0.05);
}

TEST_F(SweepControllerTest, EachChannelIsRangedToTheMostSensitiveGainThatDoesNotClip) {
    // The demo's CH1 is 1 V and its CH2 0.5 V, 124 and 62 counts per unit of amplification. CH1
    // at 5 V/div is measurable but could be finer; CH2 at 25 mV/div clips and is taken again.
    device->generator().ch1GainIndex = 0;
    device->generator().ch2GainIndex = 7;
    ASSERT_EQ(sweep(fewPoints(2)).end, SweepEnd::completed);
    const QStringList sent = device->sent();
    const auto first = [&](const QString& prefix) {
        const auto at = std::find_if(sent.begin(), sent.end(),
                                     [&](const QString& c) { return c.startsWith(prefix); });
        return at == sent.end() ? QString() : *at;
    };
    // With a tenth in reserve, 500 mV/div (x10) holds CH1's 1 V within the 2023 counts below zero,
    // and 250 mV/div (x20) CH2's 0.5 V.
    EXPECT_EQ(first(QStringLiteral("setVerticalGain(1")),
              QStringLiteral("setVerticalGain(1, 500 mV/div)"));
    EXPECT_EQ(first(QStringLiteral("setVerticalGain(2")),
              QStringLiteral("setVerticalGain(2, 250 mV/div)"));
    EXPECT_EQ(sent.count(QStringLiteral("setVerticalGain(2, 250 mV/div)")), 1)
        << "once set, it stays";
    for (const ResponsePoint& p : controller.points()) {
        EXPECT_FALSE(p.flags.clipCh2);
        EXPECT_FALSE(p.flags.smallCh1);
        EXPECT_NEAR(p.gainDb, -6.02, 0.05);
    }
}

// However it ends, the device gets its settings back and the points so far stay.
struct Ending {
    const char* name;
    std::optional<int> stopAtTrace, failAtTrace;
    SweepEnd end;
};

TEST_F(SweepControllerTest, CompletedStoppedOrFailedTheSettingsComeBackAndThePointsStay) {
    const DeviceParams before = params();
    for (const Ending& e : {
             Ending{"completed", {}, {}, SweepEnd::completed},
             Ending{"stopped", 9, {}, SweepEnd::stopped},
             Ending{"failed", {}, 9, SweepEnd::failed},
         }) {
        SCOPED_TRACE(e.name);
        device->startOver();
        device->onTrace = [&, stopAt = e.stopAtTrace](int n) {
            if (stopAt == n)
                controller.stop();
        };
        device->failingTrace = e.failAtTrace;
        const SweepSettings s = fewPoints(8);
        std::vector<int> measured;
        const auto connection = QObject::connect(&controller, &SweepController::pointMeasured,
                                                 [&](int index) { measured.push_back(index); });
        const SweepOutcome outcome = sweep(s);
        QObject::disconnect(connection);
        EXPECT_EQ(outcome.end, e.end);
        EXPECT_FALSE(controller.running());
        const DeviceParams after = params();
        EXPECT_EQ(after.playedWaveform(), before.playedWaveform());
        EXPECT_EQ(after.frequency, before.frequency);
        EXPECT_EQ(after.timebase(), before.timebase());
        EXPECT_EQ(after.ch1Pga, before.ch1Pga);
        EXPECT_EQ(after.ch2Pga, before.ch2Pga);
        EXPECT_EQ(after.channelSelection(), before.channelSelection());
        const auto kept = controller.points().size();
        EXPECT_EQ(measured.size(), kept);
        if (e.end == SweepEnd::completed) {
            EXPECT_EQ(kept, 8u);
            continue;
        }
        // Two frames per point and a few for ranging: trace 9 is within the first points.
        EXPECT_GT(kept, 0u);
        EXPECT_LT(kept, 8u);
        const int tracesAfter = static_cast<int>(device->count(QStringLiteral("fetchTrace")));
        EXPECT_EQ(tracesAfter, 10) << "no frame is asked for after the stop or the failure";
        if (e.end == SweepEnd::failed) {
            ASSERT_TRUE(outcome.failure);
            EXPECT_EQ(outcome.failure->kind, FailureKind::timedOut);
            EXPECT_FALSE(outcome.reason.isEmpty());
        }
    }
}

TEST_F(SweepControllerTest,
       SettingsOutsideTheGeneratorOrWithoutTwoPointsAreRefusedWithNothingSent) {
    const auto with = [](auto change) {
        SweepSettings s;
        change(s);
        return s;
    };
    for (const SweepSettings& s : {
             with([](SweepSettings& s) { s.startHz = 0.2; }),
             with([](SweepSettings& s) { s.stopHz = 15259; }),
             with([](SweepSettings& s) { s.stopHz = std::nan(""); }),
             with([](SweepSettings& s) { s.startHz = s.stopHz; }),
             with([](SweepSettings& s) { s.points = 1; }),
             with([](SweepSettings& s) { s.framesPerPoint = 0; }),
         }) {
        const SweepOutcome outcome = sweep(s);
        EXPECT_EQ(outcome.end, SweepEnd::refused);
        EXPECT_FALSE(outcome.reason.isEmpty());
    }
    EXPECT_TRUE(device->calls().empty());
    SweepSettings edges;
    edges.startHz = generatorMinFrequency;
    edges.stopHz = generatorMaxFrequency;
    EXPECT_FALSE(sweepSettingsProblem(edges));
}

TEST(SweepPlan, PointsAreEvenlySpacedOnALogarithmicScaleFromStartToStop) {
    const std::vector<double> hz = sweepFrequencies(SweepSettings{});
    ASSERT_EQ(hz.size(), 50u);
    EXPECT_EQ(hz.front(), 10);
    EXPECT_EQ(hz.back(), 10000);
    const double ratio = std::pow(1000.0, 1.0 / 49);
    for (std::size_t i = 1; i < hz.size(); ++i)
        EXPECT_NEAR(hz[i] / hz[i - 1], ratio, 1e-12);
}

TEST(SweepPlan, PhaseIsUnwrappedToTheNearestTurnOfItsNeighbour) {
    struct Case {
        double measured, previous, unwrapped;
    } cases[] = {
        {-175, 170, 185}, {170, -175, -190}, {10, -20, 10}, {-100, -450, -460}, {179, 181, 179},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(unwrapPhase(c.measured, c.previous), c.unwrapped) << c.measured;
}

} // namespace
} // namespace vesk
