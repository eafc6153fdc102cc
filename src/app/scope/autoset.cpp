// The automatic set-up of the oscilloscope: a few frames, each taken after the device has answered
// the commands before it and had time to acquire with them, decide the time base from the trigger
// channel's period and each shown channel's gain step from its extremes.

#include "scope/scope_screen_state.h"

#include "common/clock.h"
#include "scope/cycle_measurement.h"
#include "scope/trace_processing.h"
#include "settings/theme_manager.h"
#include "shell/presenter.h"
#include "signal/display_geometry.h"
#include "signal/ranging.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace vesk {

namespace {

constexpr int slowestTimebase = Timebase::count - 1;
// Without a period to go by, the time base moves by three steps (about ten times) at once.
constexpr int timebaseLeap = 3;

// What a frame of the trigger channel shows.
enum class Seen {
    flat,      // a swing too small to measure even at the most sensitive step that does not clip
    period,    // evenly spaced crossings: a period
    slow,      // fewer than two periods
    irregular, // crossings that come unevenly
};

struct Look {
    int timebase = 0;
    Seen seen = Seen::flat;
    double hertz = 0; // for Seen::period
};

struct Extremes {
    double min = 0;
    double max = 0;
};

Extremes extremesOf(const std::vector<float>& samples) {
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    return {*low, *high};
}

// Crossings of the level halfway between the extremes, each counted once the signal has gone a
// tenth of its swing past the level, so that noise around it makes no crossings of its own.
int midCrossings(const std::vector<float>& samples, Extremes e) {
    const double mid = (e.min + e.max) / 2;
    const double band = (e.max - e.min) / 10;
    int crossings = 0;
    std::optional<bool> high;
    for (const float v : samples) {
        if (v >= mid + band && high != true) {
            crossings += high.has_value();
            high = true;
        } else if (v <= mid - band && high != false) {
            crossings += high.has_value();
            high = false;
        }
    }
    return crossings;
}

} // namespace

QCoro::Task<AutosetOutcome> ScopeScreenState::autoset() {
    QPointer<ScopeScreenState> self(this);
    if (!open_)
        co_return AutosetOutcome::closed;
    if (autosetting_)
        co_return AutosetOutcome::busy;
    autosetting_ = true;
    // The set-up takes its own frames; the display's would be drawn under settings on their way.
    stopPolling();
    auto running = runAutoset();
    const AutosetOutcome outcome = co_await std::move(running);
    if (!self)
        co_return AutosetOutcome::closed;
    autosetting_ = false;
    if (open_ && state_.fetchMode != FetchMode::pause)
        startPolling();
    co_return open_ ? outcome : AutosetOutcome::closed;
}

QCoro::Task<bool> ScopeScreenState::applyAutosetSettings(int timebase, std::array<int, 2> gains,
                                                         bool all) {
    QPointer<ScopeScreenState> self(this);
    const bool timebaseChanged = all || timebase != state_.timebaseIndex;
    const std::array<bool, 2> gainChanged{all || gains[0] != state_.ch1ScaleIndex,
                                          all || gains[1] != state_.ch2ScaleIndex};
    state_.timebaseIndex = timebase;
    state_.ch1ScaleIndex = gains[0];
    state_.ch2ScaleIndex = gains[1];
    if (state_.advancedMode == AdvancedMode::fft && timebaseChanged)
        state_.resetSpectrumScale();
    update();
    auto failed = [&](const DeviceResult<Done>& result) {
        if (result)
            return false;
        context_.presenter.showNotice(
            tr("Autoset stopped: %1").arg(result.failure().plainReason()));
        syncDeviceStatus(); // the display follows what the device has
        return true;
    };
    if (timebaseChanged) {
        auto sending = device_->setTimebase(state_.timebase());
        const DeviceResult<Done> result = co_await std::move(sending);
        if (!self || !open_ || failed(result))
            co_return false;
    }
    for (int channel = 1; channel <= 2; ++channel) {
        if (!gainChanged[static_cast<std::size_t>(channel - 1)])
            continue;
        auto sending = device_->setVerticalGain(channel, state_.gainStep(channel));
        const DeviceResult<Done> result = co_await std::move(sending);
        if (!self || !open_ || failed(result))
            co_return false;
    }
    co_return true;
}

QCoro::Task<AutosetOutcome> ScopeScreenState::runAutoset() {
    QPointer<ScopeScreenState> self(this);
    int timebase = 0; // the search starts at the fastest
    std::array<int, 2> gains{state_.ch1ScaleIndex, state_.ch2ScaleIndex};
    // The first frame too is taken with settings the device has confirmed.
    bool sendAll = true;
    const int startTimebase = state_.timebaseIndex;
    int framesTimebase = startTimebase; // what the device acquired with before the commands
    std::optional<Look> lastLook;
    Channels frame;
    std::array<int, 2> frameGains = gains;
    int frameTimebase = timebase;
    std::optional<int> settledTimebase; // found; frames after it are for the gains
    std::optional<int> finalTimebase;
    bool periodic = true;

    for (int frames = 0; frames < autosetFrameLimit && !finalTimebase; ++frames) {
        auto applying = applyAutosetSettings(timebase, gains, sendAll);
        if (!co_await std::move(applying) || !self || !open_)
            co_return self&& open_ ? AutosetOutcome::failed : AutosetOutcome::closed;
        sendAll = false;
        // A frame the device began before the commands ends within its own acquisition time;
        // one wholly taken with the new settings follows within theirs.
        auto settling = Scheduler::current().delay(
            frameIntervalMs(framesTimebase) + frameIntervalMs(timebase), this);
        co_await std::move(settling);
        if (!self || !open_)
            co_return AutosetOutcome::closed;
        framesTimebase = timebase;
        auto fetching = device_->fetchTrace();
        DeviceResult<Channels> answer = co_await std::move(fetching);
        if (!self || !open_)
            co_return AutosetOutcome::closed;
        if (!answer) {
            context_.presenter.showNotice(
                tr("Autoset stopped: %1").arg(answer.failure().plainReason()));
            co_return AutosetOutcome::failed;
        }
        frame = std::move(*answer);
        frameGains = gains;
        frameTimebase = timebase;

        // Each shown channel's gain step from the frame at hand.
        bool newFrame = false;
        std::array<std::optional<GainDecision>, 2> decisions;
        // The trigger channel's swing counts even while the channel is not shown.
        const int source = state_.triggerSource() == 1 && !frame.ch1.empty() ? 1 : 2;
        for (int channel = 1; channel <= 2; ++channel) {
            const std::vector<float>& samples = channel == 1 ? frame.ch1 : frame.ch2;
            if ((!state_.showsChannel(channel) && channel != source) || samples.empty())
                continue;
            const Extremes e = extremesOf(samples);
            const auto k = static_cast<std::size_t>(channel - 1);
            decisions[k] =
                proposeGain(e.min, e.max, gains[k], state_.calibration(channel).zeroCount);
            newFrame = newFrame || decisions[k]->newFrame;
            gains[k] = decisions[k]->gainIndex;
        }

        // The time base from the trigger channel's period.
        const std::vector<float>& trigger = source == 1 ? frame.ch1 : frame.ch2;
        const std::optional<GainDecision>& triggerGain =
            decisions[static_cast<std::size_t>(source - 1)];
        if (trigger.empty() || !triggerGain) {
            periodic = false;
            break;
        }
        if (triggerGain->small && triggerGain->newFrame)
            continue; // a more sensitive step shows more, at the same time base
        if (settledTimebase) {
            // The time base is known; these frames were for the gains.
            if (!newFrame)
                finalTimebase = settledTimebase;
            continue;
        }
        // What the trigger channel shows at this time base. A slow time base samples a fast
        // signal too sparsely and shows an alias of it; the search starts at the fastest, whose
        // samples nothing the inputs pass can outrun, and a period seen at a slower one counts
        // only when the faster look before it agrees that the signal is that slow.
        Look look{frameTimebase};
        if (triggerGain->small) {
            look.seen = Seen::flat;
        } else {
            const std::vector<double> counts(trigger.begin(), trigger.end());
            const std::optional<CycleMeasurement> cycles =
                measureCycles(counts, secondsPerDivision(frameTimebase) / 10, 4);
            if (cycles) {
                look.seen = Seen::period;
                look.hertz = 1 / cycles->period;
            } else {
                look.seen =
                    midCrossings(trigger, extremesOf(trigger)) < 4 ? Seen::slow : Seen::irregular;
            }
        }
        const std::optional<Look> before = lastLook;
        lastLook = look;
        const bool agrees =
            frameTimebase == 0 ||
            (before && before->timebase < frameTimebase && before->seen != Seen::period &&
             periodsPerFrame(look.hertz, before->timebase) < 2 * minPeriodsPerFrame);
        if (look.seen == Seen::period && agrees) {
            settledTimebase = timebaseShowing(look.hertz).timebaseIndex;
        } else if (frameTimebase < slowestTimebase) {
            // Fewer than two periods, noise, or flat: a slower time base shows more.
            timebase = std::min(slowestTimebase, frameTimebase + timebaseLeap);
            continue;
        } else if (look.seen == Seen::slow) {
            settledTimebase = slowestTimebase; // under two periods even at the slowest
        } else {
            periodic = false;
            break;
        }
        timebase = *settledTimebase;
        if (!newFrame)
            finalTimebase = settledTimebase; // the frame's extremes hold whatever the time base
    }

    if (!periodic) {
        for (int channel = 1; channel <= 2; ++channel)
            if (state_.showsChannel(channel))
                gains[static_cast<std::size_t>(channel - 1)] = 0;
        // Without a signal to go by the time base goes back to what it was.
        auto applying = applyAutosetSettings(startTimebase, gains, false);
        if (!co_await std::move(applying) || !self || !open_)
            co_return self&& open_ ? AutosetOutcome::failed : AutosetOutcome::closed;
        context_.presenter.showNotice(tr("Autoset: no periodic signal found"));
        co_return AutosetOutcome::noPeriodicSignal;
    }

    // A shown channel that stays flat while the trigger channel has a signal gets the largest
    // volts per division too.
    for (int channel = 1; channel <= 2; ++channel) {
        const std::vector<float>& samples = channel == 1 ? frame.ch1 : frame.ch2;
        const auto k = static_cast<std::size_t>(channel - 1);
        if (!state_.showsChannel(channel) || samples.empty())
            continue;
        const Extremes e = extremesOf(samples);
        const GainDecision d =
            proposeGain(e.min, e.max, frameGains[k], state_.calibration(channel).zeroCount);
        if (d.small && !d.newFrame)
            gains[k] = 0;
    }
    auto applying = applyAutosetSettings(finalTimebase.value_or(timebase), gains, false);
    if (!co_await std::move(applying) || !self || !open_)
        co_return self&& open_ ? AutosetOutcome::failed : AutosetOutcome::closed;

    const int source = state_.triggerSource() == 1 && !frame.ch1.empty() ? 1 : 2;
    const std::vector<float>& trigger = source == 1 ? frame.ch1 : frame.ch2;
    const Extremes e = extremesOf(trigger);
    const ChannelCalibration& calibration = state_.calibration(source);
    const int frameGain = frameGains[static_cast<std::size_t>(source - 1)];
    const double level = (countsToVolts(e.min, calibration, frameGain) +
                          countsToVolts(e.max, calibration, frameGain)) /
                         2;
    moveTrigger(level, DisplayGeometry::windowPositions / 2);
    if (state_.fetchMode == FetchMode::pause) {
        // What is held is the set-up's last frame, as it was taken.
        CaptureSettings capture = currentCapture(state_);
        capture.ch1ScaleIndex = frameGains[0];
        capture.ch2ScaleIndex = frameGains[1];
        capture.timebaseIndex = frameTimebase;
        processFrame(state_, frame.ch1, frame.ch2, trigger,
                     ThemeManager::instance().persistenceEnabled(), capture);
        update();
        frameUpdate();
    }
    co_return AutosetOutcome::set;
}

} // namespace vesk
