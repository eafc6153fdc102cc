#include "scope/scope_screen_state.h"

#include "common/clock.h"
#include "common/debug_log.h"
#include "common/save_file.h"
#include "device/scope_client.h"
#include "multimeter/beep_service.h"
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

ScopeScreenState::ScopeScreenState(const ScreenContext& context, QString ipAddress, QObject* parent)
    : QObject(parent), context_(context), ipAddress_(std::move(ipAddress)) {}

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
        ThemeManager::instance().persistenceNotifier.subscribe([this] { onPersistenceChanged(); });
}

void ScopeScreenState::close() {
    if (!open_)
        return;
    open_ = false;
    pollTimer_.reset();
    statusTimer_.reset();
    triggerFadeTimer_.reset();
    persistenceSubscription_.reset();
    BeepService::instance().dispose();
}

bool ScopeScreenState::isPolling() const {
    return pollTimer_ && pollTimer_->isActive();
}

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

void ScopeScreenState::toggleFetching() {
    switch (state_.fetchMode) {
    case FetchMode::play:
        state_.fetchMode = FetchMode::single;
        break;
    case FetchMode::single:
        state_.fetchMode = FetchMode::pause;
        break;
    case FetchMode::pause:
        state_.fetchMode = FetchMode::play;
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
        fetchDCData();
        co_return;
    }
    updateNoData();
    const std::uint64_t requestNumber = nextRequest_++;
    try {
        auto request = ScopeClient::fetchTrace(ipAddress_);
        const HttpResponse response = co_await std::move(request);
        if (!self || !open_)
            co_return;
        // An answer overtaken by a newer one, or asked for before the poll restarted or the fetch
        // mode changed, would replace a newer (or a single-shot) frame with an older one.
        if (requestNumber < oldestAcceptedRequest_ ||
            (newestTakenRequest_ && requestNumber < *newestTakenRequest_))
            co_return;
        // Another status is an answer without a frame: the display keeps what it has.
        if (response.statusCode != 200) {
            lastFrameProblem_ =
                QStringLiteral("HTTP status ") + QString::number(response.statusCode);
            co_return;
        }
        const Channels channels = ScopeClient::processRawData(response.body);
        frameArrived();
        const auto& trigger =
            state_.triggerChannel == 1 && !channels.ch1.empty() ? channels.ch1 : channels.ch2;
        if (!processFrame(state_, channels.ch1, channels.ch2, trigger,
                          ThemeManager::instance().isPersistenceEnabled()))
            co_return;
        newestTakenRequest_ = requestNumber;
        frameUpdate();
        if (state_.fetchMode == FetchMode::single) {
            // The single shot is complete; the triggered frame is held.
            state_.fetchMode = FetchMode::pause;
            stopPolling();
            update();
        }
    } catch (const std::exception& e) {
        // The display keeps what it had; the next tick tries again.
        if (!self)
            co_return;
        const QString error = QString::fromUtf8(e.what());
        if (dynamic_cast<const std::out_of_range*>(&e))
            lastFrameProblem_ = QStringLiteral("frame too short");
        else if (dynamic_cast<const DeviceError*>(&e))
            lastFrameProblem_ = plainReason(error);
        debugLog(QString::fromLatin1("Fetch Error: ") + error);
    }
}

QString ScopeScreenState::plainReason(const QString& error) {
    if (error.contains(QLatin1String("timed out")))
        return QStringLiteral("no answer within the time limit");
    if (error.contains(QLatin1String("refused")))
        return QStringLiteral("connection refused");
    if (error.contains(QLatin1String("not found")))
        return QStringLiteral("device not found");
    if (error.contains(QLatin1String("closed")))
        return QStringLiteral("connection closed by the device");
    if (error.startsWith(QLatin1String("Reply larger")))
        return QStringLiteral("reply too large");
    return error.left(80);
}

void ScopeScreenState::frameArrived() {
    lastFrameMs_ = Scheduler::current().nowMs();
    lastFrameProblem_.clear();
    if (state_.noDataSeconds) {
        state_.noDataSeconds.reset();
        state_.noDataReason.clear();
        frameUpdate();
    }
}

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
    auto request = ScopeClient::fetchStatus(ipAddress_);
    const auto status = co_await std::move(request);
    if (!self || !open_ || !status)
        co_return;
    // The device's values win over what was changed on the screen since the last sync.
    const QJsonValue params = status->value(QLatin1String("params"));
    if (!params.isObject())
        co_return;
    try {
        applyDeviceStatus(state_, params.toObject());
    } catch (const std::exception& e) {
        debugLog(QString::fromLatin1("Status sync error: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    update();
}

void ScopeScreenState::sendGetRequest(const QString& path, const QueryParams& params) {
    ScopeClient::sendControl(path, params, ipAddress_); // not waited for
}

void ScopeScreenState::updateVerticalScale(int channel, int scaleIndex) {
    QueryParams params;
    params.append({QStringLiteral("value"),
                   QString::number(potGainTable[static_cast<std::size_t>(scaleIndex)])});
    sendGetRequest(channel == 1 ? QStringLiteral("/api/v1/digital_pot/ch1")
                                : QStringLiteral("/api/v1/digital_pot/ch2"),
                   params);
}

void ScopeScreenState::rewindow(double level, double position) {
    rewindowHeldFrame(state_, level, position);
    update();
}

void ScopeScreenState::recomputeHeldSpectrum() {
    // While acquisition runs the next frame brings a new spectrum; a held frame would otherwise
    // keep showing an old one (or none).
    if (state_.fetchMode != FetchMode::play && state_.hasFrame())
        calculateFFT(state_);
}

void ScopeScreenState::toggleAdvancedMode() {
    enterAdvancedMode(state_.advancedMode == AdvancedMode::off  ? AdvancedMode::xy
                      : state_.advancedMode == AdvancedMode::xy ? AdvancedMode::fft
                                                                : AdvancedMode::off);
}

void ScopeScreenState::showAdvancedMode(AdvancedMode mode) {
    enterAdvancedMode(state_.advancedMode == mode ? AdvancedMode::off : mode);
}

void ScopeScreenState::enterAdvancedMode(AdvancedMode mode) {
    state_.advancedMode = mode;
    switch (mode) {
    case AdvancedMode::xy: {
        // XY needs both channels from the device.
        const bool mustSend = state_.channelSelection != 0;
        state_.channelSelection = 0;
        update();
        if (mustSend) {
            QueryParams params;
            params.append({QStringLiteral("value"), QStringLiteral("0")});
            sendGetRequest(QStringLiteral("/api/v1/scope/channel"), params);
        }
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

void ScopeScreenState::singleShot() {
    state_.fetchMode = FetchMode::single;
    startPolling(); // drops answers asked for before
    update();
}

void ScopeScreenState::toggleChannelOnly(int channel) {
    setChannelSelection(state_.channelSelection == channel ? 0 : channel);
}

QCoro::Task<> ScopeScreenState::saveThroughDialog(SaveRequest request) {
    QPointer<ScopeScreenState> self(this);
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
        context_.presenter.showNotice(QStringLiteral("Error saving ") + request.kind +
                                      QStringLiteral(": ") + outcome.error);
        co_return;
    }
    context_.presenter.showNotice(QStringLiteral("Saved to ") + outcome.path);
}

QCoro::Task<> ScopeScreenState::saveChartImage(QImage image) {
    if (image.isNull())
        co_return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    SaveRequest request{QStringLiteral("Save chart as PNG"), QStringLiteral("scope_chart"),
                        QStringLiteral("png"), QStringLiteral("PNG"), png};
    auto saving = saveThroughDialog(std::move(request));
    co_await std::move(saving);
}

QCoro::Task<> ScopeScreenState::saveTraceToCsv() {
    if (!state_.showsTrend() && !state_.hasFrame()) {
        if (open_)
            context_.presenter.showNotice(QString::fromLatin1("No data to save!"));
        co_return;
    }
    const CsvDocument document = buildCsvDocument(state_);
    SaveRequest request{QStringLiteral("Save trace as CSV"), document.fileStem,
                        QStringLiteral("csv"), QStringLiteral("CSV"), toCsvText(document).toUtf8()};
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

void ScopeScreenState::setChannelSelection(int selection) {
    state_.channelSelection = selection;
    update();
    QueryParams params;
    params.append({QStringLiteral("value"), QString::number(selection)});
    sendGetRequest(QStringLiteral("/api/v1/scope/channel"), params);
}

void ScopeScreenState::onMeasureModePressed() {
    // Off, CH1, CH2 and, with a math trace, math.
    state_.measureMode = (state_.measureMode + 1) % (state_.hasMath() ? 4 : 3);
    update();
}

void ScopeScreenState::onMathModePressed() {
    state_.mathMode = (state_.mathMode + 1) % 4;
    update();
}

void ScopeScreenState::onPersistenceChanged() {
    if (ThemeManager::instance().isPersistenceEnabled())
        return; // the history fills from the next accepted frame
    state_.ch1PersistenceHistory.clear();
    state_.ch2PersistenceHistory.clear();
    ++state_.persistenceSerial;
    update();
}

} // namespace vesk
