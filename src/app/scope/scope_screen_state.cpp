#include "scope/scope_screen_state.h"

#include "common/clock.h"
#include "common/debug_log.h"
#include "device/scope_client.h"
#include "scope/status_sync.h"
#include "scope/trace_processing.h"
#include "settings/theme_manager.h"

#include <QDateTime>
#include <QPointer>

namespace vesk {

ScopeScreenState::ScopeScreenState(QString ipAddress, QObject* parent)
    : QObject(parent), ipAddress_(std::move(ipAddress)) {}

ScopeScreenState::~ScopeScreenState() {
    close();
}

void ScopeScreenState::open() {
    if (open_)
        return;
    open_ = true;
    // 1. to 5.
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
}

bool ScopeScreenState::isPolling() const {
    return pollTimer_ && pollTimer_->isActive();
}

void ScopeScreenState::startPolling() {
    // There is never more than one poll timer.
    pollTimer_ = Scheduler::current().createTimer();
    connect(pollTimer_.get(), &Timer::timeout, this, [this] { fetchDataAndUpdate(); });
    pollTimer_->start(pollIntervalMs);
}

void ScopeScreenState::stopPolling() {
    pollTimer_.reset();
}

void ScopeScreenState::startTriggerFade() {
    state_.triggerLineVisible = true;
    if (!triggerFadeTimer_) {
        triggerFadeTimer_ = Scheduler::current().createTimer();
        triggerFadeTimer_->setSingleShot(true);
        connect(triggerFadeTimer_.get(), &Timer::timeout, this, [this] {
            state_.triggerLineVisible = false;
            update();
        });
    }
    triggerFadeTimer_->start(triggerFadeMs);
    update();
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
    if (state_.fetchMode == FetchMode::pause)
        stopPolling();
    else
        startPolling();
    update();
}

QCoro::Task<> ScopeScreenState::fetchDataAndUpdate() {
    QPointer<ScopeScreenState> self(this);
    // 1.
    if (state_.multimeterMode != 0) {
        fetchDCData();
        co_return;
    }
    try {
        // 2. and 3.
        auto request = ScopeClient::fetchTrace(ipAddress_);
        const HttpResponse response = co_await std::move(request);
        if (!self || !open_)
            co_return;
        // 4. and 5.
        if (response.statusCode != 200)
            co_return;
        const Channels channels = ScopeClient::processRawData(response.body);
        const auto& trigger =
            state_.triggerChannel == 1 && !channels.ch1.empty() ? channels.ch1 : channels.ch2;
        if (!processFrame(state_, channels.ch1, channels.ch2, trigger,
                          ThemeManager::instance().isPersistenceEnabled()))
            co_return;
        if (state_.fetchMode == FetchMode::single) {
            // Single shot completed.
            state_.fetchMode = FetchMode::pause;
            stopPolling();
        }
        update();
    } catch (const std::exception& e) {
        // 6. The display keeps what it had; the next tick tries again.
        if (self)
            debugLog(QString::fromLatin1("Fetch Error: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> ScopeScreenState::fetchDCData() {
    QPointer<ScopeScreenState> self(this);
    if (!open_)
        co_return;
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    if (now - state_.lastDcFetchTimeMs < 200)
        co_return;
    state_.lastDcFetchTimeMs = now;
    auto request = ScopeClient::fetchDC(ipAddress_);
    const auto record = co_await std::move(request);
    if (!self || !open_ || !record)
        co_return;
    state_.dcVoltageCh1 = record->value(QLatin1String("ch0_true_v")).toDouble();
    state_.dcVoltageCh2 = record->value(QLatin1String("ch1_true_v")).toDouble();
    state_.dcResistance = record->value(QLatin1String("resistance_true_r")).toDouble();
    update();
}

QCoro::Task<> ScopeScreenState::syncDeviceStatus() {
    QPointer<ScopeScreenState> self(this);
    // 1. and 2.
    if (!open_)
        co_return;
    auto request = ScopeClient::fetchStatus(ipAddress_);
    const auto status = co_await std::move(request);
    if (!self || !open_ || !status)
        co_return;
    // 3. and 4.
    const QJsonValue params = status->value(QLatin1String("params"));
    if (!params.isObject())
        co_return;
    try {
        applyDeviceStatus(state_, params.toObject());
    } catch (const std::exception& e) {
        debugLog(QString::fromLatin1("Status sync error: ") + QString::fromUtf8(e.what()));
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

void ScopeScreenState::onPersistenceChanged() {
    if (ThemeManager::instance().isPersistenceEnabled())
        return; // the history fills from the next accepted frame
    state_.ch1PersistenceHistory.clear();
    state_.ch2PersistenceHistory.clear();
    ++state_.persistenceSerial;
    update();
}

} // namespace vesk
