#include "multimeter/dc_feed.h"

#include "common/clock.h"
#include "multimeter/beep_service.h"
#include "multimeter/readings.h"
#include "settings/theme_manager.h"

#include <QPointer>

namespace vesk {

DcFeed::DcFeed(std::shared_ptr<Device> device, BeepService& beep, const ThemeManager& settings,
               ChannelRanges ranges, QObject* parent)
    : QObject(parent), device_(std::move(device)), beep_(beep), settings_(settings),
      ranges_(std::move(ranges)) {}

DcFeed::~DcFeed() {
    close();
}

void DcFeed::close() {
    if (!open_)
        return;
    open_ = false;
    dropAnswersInFlight();
    beep_.dispose();
}

int DcFeed::gain(int channel) const {
    return gainOf(ranges_.scaleIndex(channel));
}

void DcFeed::stopBeep() {
    beep_.stopContinuousBeep();
}

void DcFeed::takeRanges(MainView view) {
    if (view == MainView::multimeter) {
        // The readings work with the largest range first (5 V/div, gain 1).
        for (int channel : {1, 2})
            savedScaleIndex_[channel - 1] = ranges_.scaleIndex(channel);
        for (int channel : {1, 2})
            ranges_.setScaleIndex(channel, 0);
    } else if (view == MainView::chart) {
        for (int channel : {1, 2})
            if (auto& saved = savedScaleIndex_[channel - 1]) {
                const int index = *saved;
                saved.reset();
                ranges_.setScaleIndex(channel, index);
            }
    }
}

void DcFeed::setView(MainView view) {
    takeRanges(view);
    state_.view = view;
    dropAnswersInFlight();
    lastReadingMs_ = Scheduler::current().nowMs();
    state_.silenceSeconds.reset();
    state_.ch1History.clear();
    state_.ch2History.clear();
    state_.graphStartTimeMs.reset();
    if (view == MainView::trend)
        state_.graphStartTimeMs = Scheduler::current().nowMs();
    if (view == MainView::chart)
        stopBeep();
    else if (settings_.continuityBeepEnabled())
        // The sound system starts here rather than with the program (most sessions never beep)
        // or at the first continuity (its start would delay that beep).
        beep_.warmUp(settings_.continuityBeepPitch());
    emit changed();
    emit viewChanged(view);
}

void DcFeed::setPaused(bool paused) {
    if (paused == state_.paused)
        return;
    state_.paused = paused;
    // A reading asked for before the pause would start the beep again after it.
    dropAnswersInFlight();
    state_.silenceSeconds.reset();
    lastReadingMs_ = Scheduler::current().nowMs(); // a fresh start is not yet a silence
    if (paused)
        stopBeep();
    emit changed();
}

void DcFeed::updateSilence() {
    const std::int64_t silent = Scheduler::current().nowMs() - lastReadingMs_;
    const std::optional<int> seconds = silent >= silenceNoticeMs
                                           ? std::optional<int>(static_cast<int>(silent / 1000))
                                           : std::nullopt;
    if (seconds != state_.silenceSeconds) {
        state_.silenceSeconds = seconds;
        emit changed();
    }
}

QCoro::Task<> DcFeed::tick() {
    QPointer<DcFeed> self(this);
    if (!open_ || state_.view == MainView::chart || state_.paused)
        co_return;
    updateSilence();
    // Requests start at most every 200 ms, counted from the start of the previous one.
    const std::int64_t now = Scheduler::current().nowMs();
    if (lastRequestMs_ && now - *lastRequestMs_ < spacingMs)
        co_return;
    if (inFlight_ >= maxRequestsInFlight)
        co_return;
    lastRequestMs_ = now;
    const std::uint64_t requestNumber = nextRequest_++;
    // Counted until this reading ends, however it ends.
    struct InFlight {
        QPointer<DcFeed> feed;
        explicit InFlight(QPointer<DcFeed> f) : feed(std::move(f)) { ++feed->inFlight_; }
        ~InFlight() {
            if (feed)
                --feed->inFlight_;
        }
    } inFlight(self);
    auto request = device_->fetchDC();
    const DeviceResult<DcReading> reading = co_await std::move(request);
    if (!self || !open_)
        co_return;
    // An answer asked for before the view changed or acquisition paused, or overtaken by a newer
    // one, belongs to a moment that is gone: it must not start the beep or show old values.
    if (requestNumber < oldestAccepted_ || (newestTaken_ && requestNumber < *newestTaken_) ||
        state_.view == MainView::chart || state_.paused)
        co_return;
    if (!reading) {
        stopBeep();
        co_return;
    }
    newestTaken_ = requestNumber;
    apply(*reading);
}

void DcFeed::apply(const DcReading& reading) {
    state_.reading = reading;
    lastReadingMs_ = Scheduler::current().nowMs();
    state_.silenceSeconds.reset();

    // Continuity: every reading decides again, in both DC views.
    if (settings_.continuityBeepEnabled() && reading.resistance >= 0 &&
        reading.resistance < settings_.continuityBeepThreshold())
        beep_.startContinuousBeep(settings_.continuityHapticEnabled(),
                                  settings_.continuityBeepPitch(),
                                  settings_.continuityBeepVolume());
    else
        stopBeep();

    if (state_.view == MainView::trend) {
        const std::int64_t now = Scheduler::current().nowMs();
        if (!state_.graphStartTimeMs)
            state_.graphStartTimeMs = now;
        const double t = static_cast<double>(now - *state_.graphStartTimeMs) / 1000;
        state_.ch1History.emplace_back(t, reading.ch1Volts);
        state_.ch2History.emplace_back(t, reading.ch2Volts);
        for (PointList* history : {&state_.ch1History, &state_.ch2History})
            if (history->size() > static_cast<std::size_t>(trendLength))
                history->erase(history->begin());
    }
    emit changed();
    emit readingTaken(reading);
}

void DcFeed::rangeUp(int channel) {
    if (const auto index = vesk::rangeUp(ranges_.scaleIndex(channel)))
        ranges_.setScaleIndex(channel, *index);
}

void DcFeed::rangeDown(int channel) {
    if (const auto index = vesk::rangeDown(ranges_.scaleIndex(channel)))
        ranges_.setScaleIndex(channel, *index);
}

} // namespace vesk
