#include "scope/scope_screen_state.h"

#include "common/clock.h"
#include "common/debug_log.h"
#include "common/save_file.h"
#include "device/command_notice.h"
#include "platform/services.h"
#include "scope/csv_export.h"
#include "scope/fft_spectrum.h"
#include "scope/status_sync.h"
#include "scope/trace_processing.h"
#include "settings/theme_manager.h"
#include "shell/presenter.h"

#include <QBuffer>
#include <QDateTime>
#include <QJsonValue>
#include <QPointer>

#include <algorithm>

namespace vesk {

namespace {

// What the device takes a frame with, of the settings the screen changes.
std::tuple<int, int, int, ChannelSelection> acquisitionOf(const ScopeState& s) {
    return {s.ch1ScaleIndex, s.ch2ScaleIndex, s.timebaseIndex, s.channelSelection};
}

} // namespace

ScopeScreenState::ScopeScreenState(const ScreenContext& context, std::shared_ptr<Device> device,
                                   QObject* parent)
    : QObject(parent), context_(context), device_(std::move(device)),
      askedUnder_(acquisitionOf(state_)) {}

// Does nothing if close() has already run.
ScopeScreenState::~ScopeScreenState() {
    close();
}

void ScopeScreenState::open() {
    if (open_)
        return;
    open_ = true;
    startTriggerFade();
    startPolling();
    syncDeviceStatus();
    statusTimer_ = Scheduler::current().createTimer();
    connect(statusTimer_.get(), &Timer::timeout, this, [this] { syncDeviceStatus(); });
    statusTimer_->start(statusIntervalMs);
    persistenceSubscription_ =
        ThemeManager::instance().persistenceEnabled.subscribe([this] { onPersistenceChanged(); });
}

void ScopeScreenState::close() {
    if (!open_)
        return;
    // Cleared first, so that answers still on their way are dropped when they resume. The guard
    // above lets closed() go out once for each open().
    open_ = false;
    pollTimer_.reset();
    statusTimer_.reset();
    triggerFadeTimer_.reset();
    persistenceSubscription_.reset();
    emit closed();
}

bool ScopeScreenState::isPolling() const {
    return pollTimer_ && pollTimer_->isActive();
}

// Also restarts a poll that is already running: the new timer takes the old one's place, and
// answers to earlier requests are no longer accepted.
void ScopeScreenState::startPolling() {
    // There is never more than one poll timer.
    dropAnswersInFlight();
    lastFrameMs_ = Scheduler::current().nowMs(); // a fresh start is not yet a silence
    pollTimer_ = Scheduler::current().createTimer();
    connect(pollTimer_.get(), &Timer::timeout, this, [this] { fetchDataAndUpdate(); });
    pollTimer_->start(pollIntervalMs);
}

void ScopeScreenState::stopPolling() {
    dropAnswersInFlight();
    pollTimer_.reset();
    if (state_.noDataSeconds) {
        // Nothing is asked for while paused: there is nothing missing to tell about.
        state_.noDataSeconds.reset();
        state_.noDataReason.clear();
        frameUpdate();
    }
}

void ScopeScreenState::startTriggerFade() {
    state_.triggerLineVisible = true;
    // The timer is made once and used again. Each call starts it anew, so the line stays visible
    // until triggerFadeMs after the last touch.
    if (!triggerFadeTimer_) {
        triggerFadeTimer_ = Scheduler::current().createTimer();
        triggerFadeTimer_->setSingleShot(true);
        connect(triggerFadeTimer_.get(), &Timer::timeout, this, [this] {
            state_.triggerLineVisible = false;
            frameUpdate();
        });
    }
    triggerFadeTimer_->start(triggerFadeMs);
    frameUpdate();
}

void ScopeScreenState::setFetchMode(FetchMode mode) {
    state_.fetchMode = mode;
    emit fetchModeChanged(mode);
}

void ScopeScreenState::toggleFetching() {
    switch (state_.fetchMode) {
    case FetchMode::play:
        setFetchMode(FetchMode::single);
        break;
    case FetchMode::single:
        setFetchMode(FetchMode::pause);
        break;
    case FetchMode::pause:
        setFetchMode(FetchMode::play);
        break;
    }
    // Answers already on their way belong to the mode just left: a single shot must not be
    // replaced by an untriggered frame asked for before it.
    if (state_.fetchMode == FetchMode::pause)
        stopPolling();
    else
        startPolling();
    update();
}

QCoro::Task<> ScopeScreenState::fetchDataAndUpdate() {
    QPointer<ScopeScreenState> self(this);
    if (!state_.showsChart()) {
        emit dcPollDue();
        co_return;
    }
    updateNoData();
    const std::uint64_t requestNumber = nextRequest_++;
    const CaptureSettings askedWith = currentCapture(state_);
    auto request = device_->fetchTrace();
    const DeviceResult<Channels> channels = co_await std::move(request);
    if (!self || !open_)
        co_return;
    // An answer overtaken by a newer one, or asked for before the poll restarted or the fetch
    // mode changed, would replace a newer (or a single-shot) frame with an older one.
    if (requestNumber < oldestAcceptedRequest_ ||
        (newestTakenRequest_ && requestNumber < *newestTakenRequest_))
        co_return;
    if (!channels) {
        // The display keeps what it had; the next tick tries again. Another status is an answer
        // without a frame, not worth a log line.
        const DeviceFailure& failure = channels.failure();
        lastFrameProblem_ = failure.plainReason();
        failedSinceFrame_ = true;
        if (failure.kind != FailureKind::httpStatus)
            debugLog(QString::fromLatin1("Fetch Error: ") + failure.detail);
        // A share of cut frames leaves enough whole ones that the chart never falls silent, so
        // the no-data line would never tell of them; a single one is not worth a word.
        if (failure.kind == FailureKind::notFrame && ++shortFrames_ == shortFrameNoticeAfter)
            context_.presenter.showNotice(
                tr("Some frames from the device arrive incomplete; they are skipped."));
        co_return;
    }
    frameArrived();
    // The converter's calibration belongs to the device, not to the request: the newest known
    // reads the frame best.
    CaptureSettings capture = askedWith;
    capture.ch1Calibration = state_.ch1Calibration;
    capture.ch2Calibration = state_.ch2Calibration;
    const auto& trigger =
        state_.triggerChannel == 1 && !channels->ch1.empty() ? channels->ch1 : channels->ch2;
    if (!processFrame(state_, channels->ch1, channels->ch2, trigger,
                      ThemeManager::instance().persistenceEnabled(), capture))
        co_return;
    newestTakenRequest_ = requestNumber;
    frameUpdate();
    if (state_.fetchMode == FetchMode::single) {
        // The single shot is complete; the triggered frame is held.
        setFetchMode(FetchMode::pause);
        stopPolling();
        update();
    }
}

void ScopeScreenState::frameArrived() {
    const std::int64_t now = Scheduler::current().nowMs();
    // A device that failed to answer for a while may have restarted with other gains and time
    // base: frames read with the old ones would be drawn wrong until the next sync, up to 10 s
    // later.
    const bool afterGap = failedSinceFrame_ && now - lastFrameMs_ >= noDataNoticeMs;
    failedSinceFrame_ = false;
    lastFrameMs_ = now;
    lastFrameProblem_.clear();
    if (state_.noDataSeconds) {
        state_.noDataSeconds.reset();
        state_.noDataReason.clear();
        frameUpdate();
    }
    if (afterGap)
        syncDeviceStatus();
}

// The seconds stay empty while paused or below noDataNoticeMs; past that limit, 5400 ms of silence
// gives 5. The reason is stored only together with a count, so it never stands alone.
void ScopeScreenState::updateNoData() {
    std::optional<int> seconds;
    const std::int64_t silent = Scheduler::current().nowMs() - lastFrameMs_;
    if (state_.fetchMode != FetchMode::pause && silent >= noDataNoticeMs)
        seconds = static_cast<int>(silent / 1000);
    if (seconds == state_.noDataSeconds && state_.noDataReason == lastFrameProblem_)
        return;
    state_.noDataSeconds = seconds;
    state_.noDataReason = seconds ? lastFrameProblem_ : QString();
    frameUpdate();
}

QCoro::Task<> ScopeScreenState::syncDeviceStatus() {
    QPointer<ScopeScreenState> self(this);
    if (!open_)
        co_return;
    auto request = device_->fetchParams();
    const DeviceResult<DeviceParams> params = co_await std::move(request);
    // A failed read leaves the state as it was, and the next tick of the status timer tries again.
    if (!self || !open_ || !params)
        co_return;
    // The device's values win over what was changed on the screen since the last sync.
    applyDeviceStatus(state_, *params);
    update();
    emit deviceParamsRead(*params);
}

void ScopeScreenState::update() {
    // An answer on its way was taken with the settings before this change; read with the new ones
    // it would be drawn wrong (five times too large after a gain step of 5).
    const auto acquisition = acquisitionOf(state_);
    if (acquisition != askedUnder_) {
        askedUnder_ = acquisition;
        dropAnswersInFlight();
    }
    emit controlsChanged();
}

QCoro::Task<> ScopeScreenState::watchCommand(QCoro::Task<DeviceResult<Done>> command,
                                             QString text) {
    QPointer<ScopeScreenState> self(this);
    auto watching = noticeWhenCommandFails(std::move(command), [self, text](const QString& reason) {
        if (self && self->open_)
            self->context_.presenter.showNotice(text.arg(reason));
    });
    const DeviceResult<Done> result = co_await std::move(watching);
    if (!self || !open_)
        co_return;
    if (result) {
        // A command and a trace request reach the device in either order (and a command sent
        // once more comes late): frames asked for before the device had the setting are dropped.
        dropAnswersInFlight();
    } else if (result.failure().kind != FailureKind::superseded) {
        // The display follows what the device has rather than what it could not be given.
        syncDeviceStatus();
    }
}

void ScopeScreenState::updateVerticalScale(int channel, GainStep step) {
    watchCommand(device_->setVerticalGain(channel, step),
                 channel == 1 ? tr("CH1 range could not be set: %1")
                              : tr("CH2 range could not be set: %1"));
}

// Cuts the held frame again for another trigger level and position, without asking the device.
void ScopeScreenState::rewindow(double level, double position) {
    rewindowHeldFrame(state_, level, position);
    update();
    frameUpdate(); // the held frame's traces are cut anew
}

void ScopeScreenState::recomputeHeldSpectrum() {
    // While acquisition runs the next frame brings a new spectrum; a held frame would otherwise
    // keep showing an old one (or none).
    if (state_.fetchMode != FetchMode::play && state_.hasFrame())
        calculateFFT(state_);
}

// Steps from off to XY, then to the spectrum, and back to off.
void ScopeScreenState::toggleAdvancedMode() {
    enterAdvancedMode(state_.advancedMode == AdvancedMode::off  ? AdvancedMode::xy
                      : state_.advancedMode == AdvancedMode::xy ? AdvancedMode::fft
                                                                : AdvancedMode::off);
}

// Choosing the mode that is already active turns it off.
void ScopeScreenState::showAdvancedMode(AdvancedMode mode) {
    enterAdvancedMode(state_.advancedMode == mode ? AdvancedMode::off : mode);
}

void ScopeScreenState::enterAdvancedMode(AdvancedMode mode) {
    state_.advancedMode = mode;
    switch (mode) {
    case AdvancedMode::xy: {
        // XY needs both channels from the device.
        const bool mustSend = state_.channelSelection != ChannelSelection::both;
        state_.channelSelection = ChannelSelection::both;
        update();
        if (mustSend)
            watchCommand(device_->setChannelSelection(ChannelSelection::both),
                         tr("Channel selection could not be set: %1"));
        return;
    }
    case AdvancedMode::fft:
        state_.resetSpectrumScale();
        recomputeHeldSpectrum();
        break;
    case AdvancedMode::off:
        break;
    }
    update();
}

void ScopeScreenState::showKept(ScopeState kept, std::span<const float> ch1,
                                std::span<const float> ch2, const CaptureSettings& capture) {
    const MainView viewBefore = state_.multimeterMode;
    stopPolling();
    kept.fetchMode = FetchMode::pause;
    kept.ch1Raw.clear();
    kept.ch2Raw.clear();
    kept.ch1Trace.clear();
    kept.ch2Trace.clear();
    kept.ch1ClipMarks.clear();
    kept.ch2ClipMarks.clear();
    kept.ch1Spectrum.clear();
    kept.ch2Spectrum.clear();
    kept.ch1PersistenceHistory.clear();
    kept.ch2PersistenceHistory.clear();
    kept.triggerIndex = kept.triggerIndexInWindow = -1;
    kept.noDataSeconds.reset();
    kept.noDataReason.clear();
    ++kept.persistenceSerial;
    kept.resetSpectrumScale();
    state_ = std::move(kept);
    if (!ch1.empty() || !ch2.empty()) {
        const auto trigger = state_.triggerSource() == 1 && !ch1.empty() ? ch1 : ch2;
        processFrame(state_, ch1, ch2, trigger, false, capture);
        recomputeHeldSpectrum();
    }
    emit fetchModeChanged(state_.fetchMode);
    if (state_.multimeterMode != viewBefore)
        emit mainViewChanged(state_.multimeterMode);
    update();
    frameUpdate();
}

// Works from any mode, also from pause, where startPolling() sets the poll going again.
void ScopeScreenState::singleShot() {
    setFetchMode(FetchMode::single);
    startPolling(); // drops answers asked for before
    update();
}

void ScopeScreenState::toggleChannelOnly(int channel) {
    const ChannelSelection only = onlyChannel(channel);
    setChannelSelection(state_.channelSelection == only ? ChannelSelection::both : only);
}

// The request is taken by value because its kind is still read after the wait, when a caller's
// object could be gone. Its bytes are moved into the dialog call and must not be used afterwards.
// Cancelling ends quietly; a failure is logged and shown.
QCoro::Task<> ScopeScreenState::saveThroughDialog(SaveRequest request) {
    QPointer<ScopeScreenState> self(this);
    // The current time in milliseconds is part of the name, so that repeated saves are offered
    // different names.
    const QString suggested = request.fileStem + QLatin1Char('_') +
                              QString::number(QDateTime::currentMSecsSinceEpoch()) +
                              QLatin1Char('.') + request.extension;
    auto saving = vesk::saveThroughDialog(request.title, suggested, request.extension,
                                          std::move(request.bytes));
    const SaveOutcome outcome = co_await std::move(saving);
    if (!self || !open_ || outcome.kind == SaveOutcome::Kind::cancelled)
        co_return;
    if (outcome.kind == SaveOutcome::Kind::failed) {
        debugLog(request.kind + QStringLiteral(" Save Error: ") + outcome.error);
        context_.presenter.showNotice(tr("Error saving %1: %2").arg(request.kind, outcome.error));
        co_return;
    }
    context_.presenter.showNotice(tr("Saved to %1").arg(outcome.path));
}

QCoro::Task<> ScopeScreenState::saveChartImage(QImage image) {
    // Without a picture there is nothing to write, so no dialog opens.
    if (image.isNull())
        co_return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    SaveRequest request{tr("Save chart as PNG"), QStringLiteral("scope_chart"),
                        QStringLiteral("png"), QStringLiteral("PNG"), png};
    auto saving = saveThroughDialog(std::move(request));
    co_await std::move(saving);
}

QCoro::Task<> ScopeScreenState::saveTraceToCsv() {
    // The spectrum is saved whenever it is the display, even in the trend view.
    const bool trend = state_.showsTrend() && state_.advancedMode != AdvancedMode::fft;
    if ((!state_.showsTrend() && !state_.hasFrame()) || (trend && !trendCsv_)) {
        if (open_)
            context_.presenter.showNotice(tr("No data to save!"));
        co_return;
    }
    const CsvDocument document = trend ? trendCsv_() : buildCsvDocument(state_);
    SaveRequest request{state_.showsTrend() ? tr("Save trend as CSV") : tr("Save trace as CSV"),
                        document.fileStem, QStringLiteral("csv"), QStringLiteral("CSV"),
                        toCsvText(document).toUtf8()};
    auto saving = saveThroughDialog(std::move(request));
    co_await std::move(saving);
}

void ScopeScreenState::toggleExpanded() {
    state_.controlsExpanded = !state_.controlsExpanded;
    update();
}

void ScopeScreenState::setTriggerChannel(int channel) {
    state_.triggerChannel = channel;
    update();
}

void ScopeScreenState::setTriggerEdge(bool rising) {
    state_.isRisingEdge = rising;
    update();
}

void ScopeScreenState::setChannelSelection(ChannelSelection selection) {
    state_.channelSelection = selection;
    update();
    watchCommand(device_->setChannelSelection(selection),
                 tr("Channel selection could not be set: %1"));
}

void ScopeScreenState::cycleChannelSelection() {
    switch (state_.channelSelection) {
    case ChannelSelection::both:
        setChannelSelection(ChannelSelection::ch1);
        break;
    case ChannelSelection::ch1:
        setChannelSelection(ChannelSelection::ch2);
        break;
    case ChannelSelection::ch2:
        setChannelSelection(ChannelSelection::both);
        break;
    }
}

void ScopeScreenState::onMeasureModePressed() {
    switch (state_.measureMode) {
    case MeasureMode::off:
        setMeasureMode(MeasureMode::ch1);
        break;
    case MeasureMode::ch1:
        setMeasureMode(MeasureMode::ch2);
        break;
    case MeasureMode::ch2:
        setMeasureMode(state_.hasMath() ? MeasureMode::math : MeasureMode::off);
        break;
    case MeasureMode::math:
        // Left on math when the math trace went off, the next press counts on from there.
        setMeasureMode(state_.hasMath() ? MeasureMode::off : MeasureMode::ch1);
        break;
    }
}

void ScopeScreenState::setMeasureMode(MeasureMode mode) {
    state_.measureMode = mode;
    update();
}

void ScopeScreenState::onMathModePressed() {
    switch (state_.mathMode) {
    case MathMode::off:
        setMathMode(MathMode::ch2MinusCh1);
        break;
    case MathMode::ch2MinusCh1:
        setMathMode(MathMode::ch1MinusCh2);
        break;
    case MathMode::ch1MinusCh2:
        setMathMode(MathMode::product);
        break;
    case MathMode::product:
        setMathMode(MathMode::off);
        break;
    }
}

void ScopeScreenState::setMathMode(MathMode mode) {
    state_.mathMode = mode;
    update();
}

void ScopeScreenState::onPersistenceChanged() {
    if (ThemeManager::instance().persistenceEnabled())
        return; // the history fills from the next accepted frame
    state_.ch1PersistenceHistory.clear();
    state_.ch2PersistenceHistory.clear();
    ++state_.persistenceSerial;
    update();
}

} // namespace vesk
