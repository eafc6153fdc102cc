// The DC views of the oscilloscope screen: the view step of the V button, the DC readings
// with the continuity beep and the trend, and the multimeter's range buttons.

#include "scope/scope_screen_state.h"

#include "common/clock.h"
#include "common/debug_log.h"
#include "device/dc_record.h"
#include "device/scope_client.h"
#include "multimeter/beep_service.h"
#include "multimeter/readings.h"
#include "settings/theme_manager.h"

#include <QPointer>

namespace vesk {

// Coroutine behind the DC views: it checks that a request may start, waits for the record and
// passes the values to applyDcReading(). The screen can be closed or destroyed during the wait, so
// self and open_ are checked again before any member is touched.
QCoro::Task<> ScopeScreenState::fetchDCData() {
    QPointer<ScopeScreenState> self(this);
    if (!open_)
        co_return;
    // Comes before the spacing and in-flight checks, so that the silence notice goes on counting
    // on calls that send no request.
    updateDcSilence();
    // Requests start at most every 200 ms, counted from the start of the previous one.
    const std::int64_t now = Scheduler::current().nowMs();
    if (state_.lastDcFetchTimeMs && now - *state_.lastDcFetchTimeMs < dcSpacingMs)
        co_return;
    if (dcInFlight_ >= maxDcRequestsInFlight)
        co_return;
    state_.lastDcFetchTimeMs = now;
    // Counted until this reading ends, however it ends.
    struct InFlight {
        // A QPointer, because the coroutine can outlast the screen. The destructor runs on every
        // co_return and on an exception, so each increment is matched by one decrement as long as
        // the screen exists.
        QPointer<ScopeScreenState> state;
        explicit InFlight(QPointer<ScopeScreenState> s) : state(std::move(s)) {
            ++state->dcInFlight_;
        }
        ~InFlight() {
            if (state)
                --state->dcInFlight_;
        }
    } inFlight(self);
    auto& beep = BeepService::instance();
    try {
        auto request = ScopeClient::fetchDC(ipAddress_);
        const auto record = co_await std::move(request);
        if (!self || !open_)
            co_return;
        if (!record) {
            // Without a reading, continuity can't be confirmed, so the tone ends. The last values
            // stay in the state and lastDcReadingMs_ isn't moved, so the silence goes on growing.
            beep.stopContinuousBeep();
            co_return;
        }
        const DcReading reading = readDcRecord(*record);
        applyDcReading(reading.ch1Volts, reading.ch2Volts, reading.resistance);
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        beep.stopContinuousBeep();
        debugLog(QString::fromLatin1("DC fetch exception: ") + QString::fromUtf8(e.what()));
    }
}

void ScopeScreenState::applyDcReading(double ch1, double ch2, double resistance) {
    state_.dcVoltageCh1 = ch1;
    state_.dcVoltageCh2 = ch2;
    state_.dcResistance = resistance;
    lastDcReadingMs_ = Scheduler::current().nowMs();
    state_.dcSilenceSeconds.reset();

    // Continuity: every reading decides again, in both DC views.
    const auto& settings = ThemeManager::instance();
    auto& beep = BeepService::instance();
    // Negative values never beep, and the threshold itself is excluded: with a threshold of 50,
    // 49.9 beeps while 50 and -1 stop the tone.
    if (settings.isContinuityBeepEnabled() && resistance >= 0 &&
        resistance < settings.continuityBeepThreshold())
        beep.startContinuousBeep(settings.isContinuityHapticEnabled(),
                                 settings.continuityBeepPitch(), settings.continuityBeepVolume());
    else
        beep.stopContinuousBeep();

    if (state_.showsTrend()) {
        const std::int64_t now = Scheduler::current().nowMs();
        // Without a start time, the first reading becomes time 0. A reading 2500 ms after the
        // start is stored at 2.5 seconds.
        if (!state_.graphStartTimeMs)
            state_.graphStartTimeMs = now;
        const double t = static_cast<double>(now - *state_.graphStartTimeMs) / 1000;
        state_.ch1History.emplace_back(t, ch1);
        state_.ch2History.emplace_back(t, ch2);
        // Each reading adds one point to each history, so removing one from the front is enough to
        // keep the length at trendLength.
        for (PointList* history : {&state_.ch1History, &state_.ch2History})
            if (history->size() > static_cast<std::size_t>(trendLength))
                history->erase(history->begin());
    }
    frameUpdate();
}

// Whole seconds are compared, so frameUpdate() runs at most once per second of silence: past the
// notice limit, 7000 to 7999 ms all give 7. Below the limit the value is empty and the notice goes
// away.
void ScopeScreenState::updateDcSilence() {
    const std::int64_t silent = Scheduler::current().nowMs() - lastDcReadingMs_;
    const std::optional<int> seconds = silent >= dcSilenceNoticeMs
                                           ? std::optional<int>(static_cast<int>(silent / 1000))
                                           : std::nullopt;
    if (seconds != state_.dcSilenceSeconds) {
        state_.dcSilenceSeconds = seconds;
        frameUpdate();
    }
}

void ScopeScreenState::onMultimeterPressed() {
    state_.multimeterMode = (state_.multimeterMode + 1) % 3;
    // The silence is counted from the switch, or the time spent in the chart view would be taken
    // for missing readings.
    lastDcReadingMs_ = Scheduler::current().nowMs();
    state_.dcSilenceSeconds.reset();
    switch (state_.multimeterMode) {
    case chartView:
        state_.ch1History.clear();
        state_.ch2History.clear();
        state_.graphStartTimeMs.reset();
        BeepService::instance().stopContinuousBeep();
        update();
        for (int channel : {1, 2}) {
            auto& saved = channel == 1 ? state_.savedCh1ScaleIndex : state_.savedCh2ScaleIndex;
            // A scale is put back only if one was saved, and the saved value is then dropped so
            // that it can't overwrite a later choice.
            if (saved) {
                (channel == 1 ? state_.ch1ScaleIndex : state_.ch2ScaleIndex) = *saved;
                updateVerticalScale(channel, *saved);
                saved.reset();
            }
        }
        break;
    case multimeterView:
        // The readings work with the largest range first (5 V/div, gain 1).
        state_.savedCh1ScaleIndex = state_.ch1ScaleIndex;
        state_.savedCh2ScaleIndex = state_.ch2ScaleIndex;
        // The scales must be saved before this, as 0 replaces them.
        state_.ch1ScaleIndex = 0;
        state_.ch2ScaleIndex = 0;
        update();
        updateVerticalScale(1, 0);
        updateVerticalScale(2, 0);
        break;
    // The saved scales are left alone here: only the return to the chart puts them back.
    case trendView:
        state_.ch1History.clear();
        state_.ch2History.clear();
        state_.graphStartTimeMs = Scheduler::current().nowMs();
        update();
        break;
    }
}

void ScopeScreenState::setScaleIndex(int channel, int index) {
    (channel == 1 ? state_.ch1ScaleIndex : state_.ch2ScaleIndex) = index;
    update();
    updateVerticalScale(channel, index);
}

void ScopeScreenState::multimeterRangeUp(int channel) {
    // No index from rangeUp() means there is no further range, and nothing is changed or sent.
    if (const auto index = rangeUp(state_.scaleIndex(channel)))
        setScaleIndex(channel, *index);
}

void ScopeScreenState::multimeterRangeDown(int channel) {
    if (const auto index = rangeDown(state_.scaleIndex(channel)))
        setScaleIndex(channel, *index);
}

} // namespace vesk
