#include "scope/scope_screen_state.h"

#include "common/clock.h"
#include "common/maker_links.h"
#include "common/debug_log.h"
#include "common/number_format.h"
#include "device/dc_record.h"
#include "device/mock_data_generator.h"
#include "device/scope_client.h"
#include "multimeter/beep_service.h"
#include "multimeter/readings.h"
#include "platform/services.h"
#include "scope/csv_export.h"
#include "scope/display_geometry.h"
#include "scope/fft_spectrum.h"
#include "scope/firmware_gates.h"
#include "scope/status_sync.h"
#include "scope/trace_processing.h"
#include "settings/theme_manager.h"
#include "shell/presenter.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>

namespace vesk {

ScopeScreenState::ScopeScreenState(const ScreenContext& context, QString ipAddress,
                                   QObject* parent)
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

void ScopeScreenState::disconnectDevice() {
    context_.navigator.replace(ConnectionRoute{});
}

namespace {

// Opens a web page with the platform's URL service; false when it could not.
bool openWebPage(const QUrl& url) {
    try {
        return platform::Registry::instance().urlOpener().openUrl(url);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Could not launch %1: %2")
                     .arg(url.toString(), QString::fromUtf8(e.what())));
        return false;
    }
}

} // namespace

QCoro::Task<> ScopeScreenState::showDeviceInfoDialog() {
    QPointer<ScopeScreenState> self(this);
    DeviceInfoRoute route;
    bool gathered = true;
    try {
        route.appVersion = platform::Registry::instance().versionInfo().versionText();
        if (ScopeClient::isDemo(ipAddress_)) {
            route.deviceStatus = MockDataGenerator::instance().getSystemStatus();
        } else {
            HttpRequest request;
            request.url = deviceUrl(ipAddress_, QStringLiteral("/api/v1/system/status"));
            request.timeLimitMs = deviceInfoTimeLimitMs;
            const HttpResult result = co_await httpRequest(std::move(request));
            if (!self || !open_)
                co_return;
            if (result.response && result.response->statusCode == 200) {
                const QJsonDocument document = QJsonDocument::fromJson(result.response->body);
                if (!document.isObject())
                    throw std::runtime_error("the status record is not a JSON object");
                route.deviceStatus = document.object();
            }
        }
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Device information: ") + QString::fromUtf8(e.what()));
        gathered = false;
        route.deviceStatus.reset();
        route.appVersion.reset();
    }
    if (!self || !open_)
        co_return;
    // The dialog closes itself before it runs any of these but the privacy page.
    route.onPrivacyPolicy = [self, gathered] {
        if (self)
            self->openPrivacyPolicy(gathered);
    };
    route.onOpenSettings = [self] {
        if (self)
            self->context_.navigator.open(SettingsRoute{});
    };
    route.onDisconnect = [self] {
        if (self)
            self->disconnectDevice();
    };
    route.onRecalibrate = [self] {
        if (self)
            self->runCalibration();
    };
    context_.navigator.open(route);
}

void ScopeScreenState::openPrivacyPolicy(bool noticeOnFailure) {
    if (!openWebPage(MakerLinks::privacyPolicy()) && noticeOnFailure && open_)
        context_.presenter.showNotice(QStringLiteral("Could not launch privacy policy"));
}

void ScopeScreenState::launchUserManual() {
    if (!openWebPage(MakerLinks::userManual()) && open_)
        context_.presenter.showNotice(QStringLiteral("Could not launch user manual"));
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
            lastFrameProblem_ = QStringLiteral("HTTP status ") + QString::number(response.statusCode);
            co_return;
        }
        if (response.body.size() < ScopeClient::frameBytes) {
            lastFrameProblem_ = QStringLiteral("frame too short");
            throw std::out_of_range("trace frame of " + std::to_string(response.body.size()) +
                                    " bytes is shorter than 1024");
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
        if (dynamic_cast<const DeviceError*>(&e))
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


QCoro::Task<> ScopeScreenState::fetchDCData() {
    QPointer<ScopeScreenState> self(this);
    if (!open_)
        co_return;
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
        QPointer<ScopeScreenState> state;
        explicit InFlight(QPointer<ScopeScreenState> s) : state(std::move(s)) { ++state->dcInFlight_; }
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
    if (settings.isContinuityBeepEnabled() && resistance >= 0 &&
        resistance < settings.continuityBeepThreshold())
        beep.startContinuousBeep(settings.isContinuityHapticEnabled(),
                                 settings.continuityBeepPitch(), settings.continuityBeepVolume());
    else
        beep.stopContinuousBeep();

    if (state_.showsTrend()) {
        const std::int64_t now = Scheduler::current().nowMs();
        if (!state_.graphStartTimeMs)
            state_.graphStartTimeMs = now;
        const double t = static_cast<double>(now - *state_.graphStartTimeMs) / 1000;
        state_.ch1History.emplace_back(t, ch1);
        state_.ch2History.emplace_back(t, ch2);
        for (PointList* history : {&state_.ch1History, &state_.ch2History})
            if (history->size() > static_cast<std::size_t>(trendLength))
                history->erase(history->begin());
    }
    frameUpdate();
}

void ScopeScreenState::updateDcSilence() {
    const std::int64_t silent = Scheduler::current().nowMs() - lastDcReadingMs_;
    const std::optional<int> seconds =
        silent >= dcSilenceNoticeMs ? std::optional<int>(static_cast<int>(silent / 1000))
                                    : std::nullopt;
    if (seconds != state_.dcSilenceSeconds) {
        state_.dcSilenceSeconds = seconds;
        frameUpdate();
    }
}

void ScopeScreenState::onMultimeterPressed() {
    state_.multimeterMode = (state_.multimeterMode + 1) % 3;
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
        state_.ch1ScaleIndex = 0;
        state_.ch2ScaleIndex = 0;
        update();
        updateVerticalScale(1, 0);
        updateVerticalScale(2, 0);
        break;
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
    if (const auto index = rangeUp(state_.scaleIndex(channel)))
        setScaleIndex(channel, *index);
}

void ScopeScreenState::multimeterRangeDown(int channel) {
    if (const auto index = rangeDown(state_.scaleIndex(channel)))
        setScaleIndex(channel, *index);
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

QCoro::Task<> ScopeScreenState::saveChartImage(QImage image) {
    QPointer<ScopeScreenState> self(this);
    auto notice = [this](const QString& text) {
        if (open_)
            context_.presenter.showNotice(text);
    };
    if (image.isNull())
        co_return;
    QString title = QStringLiteral("Save chart as PNG");
    QString suggested = QStringLiteral("scope_chart_") +
                        QString::number(QDateTime::currentMSecsSinceEpoch()) +
                        QStringLiteral(".png");
    QStringList extensions{QStringLiteral("png")};
    auto dialog = platform::Registry::instance().fileDialogs().saveFileLocation(title, suggested,
                                                                                extensions);
    const std::optional<QString> path = co_await std::move(dialog);
    if (!self || !path)
        co_return;
    // Written aside and renamed, so an interrupted save never replaces a good file.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        const QString error = file.errorString();
        debugLog(QStringLiteral("PNG Save Error: ") + error);
        notice(QStringLiteral("Error saving PNG: ") + error);
        co_return;
    }
    notice(QStringLiteral("Saved to ") + *path);
}

QCoro::Task<> ScopeScreenState::saveTraceToCsv() {
    QPointer<ScopeScreenState> self(this);
    auto notice = [this](const QString& text) {
        if (open_)
            context_.presenter.showNotice(text);
    };
    if (!state_.showsTrend() && !state_.hasFrame()) {
        notice(QString::fromLatin1("No data to save!"));
        co_return;
    }
    try {
        const CsvDocument document = buildCsvDocument(state_);
        const QByteArray bytes = toCsvText(document).toUtf8();
        const QString suggested = document.fileStem + QLatin1Char('_') +
                                  QString::number(QDateTime::currentMSecsSinceEpoch()) +
                                  QString::fromLatin1(".csv");
        QStringList extensions;
        extensions << QString::fromLatin1("csv");
        QString title = QString::fromLatin1("Save trace as CSV");
        auto dialog = platform::Registry::instance().fileDialogs().saveFileLocation(
            title, suggested, extensions);
        const std::optional<QString> path = co_await std::move(dialog);
        if (!self || !path)
            co_return;
        // Written aside and renamed, so an interrupted save never replaces a good file.
        QSaveFile file(*path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw std::runtime_error(file.errorString().toStdString());
        notice(QString::fromLatin1("Saved to ") + *path);
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        const QString error = QString::fromUtf8(e.what());
        debugLog(QString::fromLatin1("CSV Save Error: ") + error);
        notice(QString::fromLatin1("Error saving CSV: ") + error);
    }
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

void ScopeScreenState::onUIModeSelected(UIMode mode) {
    ScopeState& s = state_;
    if (mode == s.uiMode) {
        // The active button pressed again steps its target.
        if (mode == UIMode::offset)
            s.gestureMode = s.gestureMode == GestureMode::offsetCh1 ? GestureMode::offsetCh2
                            : s.gestureMode == GestureMode::offsetCh2 && s.hasMath()
                                ? GestureMode::offsetMath
                                : GestureMode::offsetCh1;
        else if (mode == UIMode::scale)
            s.scaleMode = s.scaleMode == ScaleMode::scaleCh1 ? ScaleMode::scaleCh2
                          : s.scaleMode == ScaleMode::scaleCh2 && s.hasMath()
                              ? ScaleMode::scaleMath
                              : ScaleMode::scaleCh1;
    } else {
        s.uiMode = mode;
        s.gestureMode = mode == UIMode::offset ? GestureMode::offsetCh1 : GestureMode::trigger;
        s.scaleMode = mode == UIMode::scale ? ScaleMode::scaleCh1 : ScaleMode::off;
    }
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

void ScopeScreenState::handleTapDown(QPointF position, QSizeF area) {
    if (state_.scaleMode != ScaleMode::off)
        handleScaleGesture(position, area);
    else if (state_.gestureMode == GestureMode::trigger)
        handleTriggerGesture(position, area);
}

void ScopeScreenState::handlePanStart(QPointF position, QSizeF area) {
    if (state_.scaleMode != ScaleMode::off)
        return;
    if (state_.gestureMode == GestureMode::trigger)
        handleTriggerGesture(position, area);
    else
        state_.lastPanPosition = position;
}

void ScopeScreenState::handlePanUpdate(QPointF position, QSizeF area) {
    if (state_.scaleMode != ScaleMode::off)
        return;
    if (state_.gestureMode == GestureMode::trigger)
        handleTriggerGesture(position, area);
    else
        handleOffsetPanUpdate(position, area);
}

void ScopeScreenState::handlePanEnd() {
    state_.lastPanPosition.reset();
}

void ScopeScreenState::handleDoubleTap() {
    switch (state_.gestureMode) {
    case GestureMode::offsetCh1:
        state_.ch1Offset = 0;
        break;
    case GestureMode::offsetCh2:
        state_.ch2Offset = 0;
        break;
    case GestureMode::offsetMath:
        state_.mathOffset = 0;
        break;
    case GestureMode::trigger:
        return;
    }
    update();
}

void ScopeScreenState::handleTriggerGesture(QPointF position, QSizeF area) {
    const auto display = DisplayGeometry::time(QRectF(QPointF(), area));
    if (display.isEmpty())
        return;
    startTriggerFade();
    const int source = state_.triggerSource();
    const double level = (display.pxToY(position.y()) - state_.offset(source)) *
                         voltsPerDivTable[static_cast<std::size_t>(state_.scaleIndex(source))];
    const double triggerAt = std::clamp(display.windowPositionAt(position.x()), 10.0, 246.0);
    if (state_.fetchMode == FetchMode::pause) {
        rewindowHeldFrame(state_, level, triggerAt);
    } else {
        // Takes effect with the next frame.
        state_.triggerLevel = level;
        state_.triggerPosition = triggerAt;
    }
    update();
}

void ScopeScreenState::handleOffsetPanUpdate(QPointF position, QSizeF area) {
    const auto display = DisplayGeometry::time(QRectF(QPointF(), area));
    if (!state_.lastPanPosition || display.isEmpty())
        return;
    // Moving up raises the trace; sideways movement is ignored.
    const double change =
        display.pxToY(position.y()) - display.pxToY(state_.lastPanPosition->y());
    switch (state_.gestureMode) {
    case GestureMode::offsetCh1:
        state_.ch1Offset += change;
        break;
    case GestureMode::offsetCh2:
        state_.ch2Offset += change;
        break;
    case GestureMode::offsetMath:
        state_.mathOffset += change;
        break;
    case GestureMode::trigger:
        break;
    }
    state_.lastPanPosition = position;
    update();
}

void ScopeScreenState::handleScaleGesture(QPointF position, QSizeF area) {
    const auto display = DisplayGeometry::time(QRectF(QPointF(), area));
    if (display.isEmpty())
        return;
    // The four triangles between the diagonals; points on a diagonal go to bottom/left or
    // right/bottom.
    const QPointF fraction = display.fractionAt(position);
    const double a = fraction.y();
    const double b = fraction.x();
    enum class Side { right, top, bottom, left };
    const Side side =
        a < b ? (a >= 1 - b ? Side::right : Side::top) : (a >= 1 - b ? Side::bottom : Side::left);
    const bool spectrum = state_.advancedMode == AdvancedMode::fft;
    int timebase = state_.timebaseIndex;
    if (side == Side::right && timebase < 8)
        ++timebase;
    if (side == Side::left && timebase > 0)
        --timebase;
    int* target = spectrum                                  ? &state_.mathScaleIndex
                  : state_.scaleMode == ScaleMode::scaleCh1 ? &state_.ch1ScaleIndex
                  : state_.scaleMode == ScaleMode::scaleCh2 ? &state_.ch2ScaleIndex
                                                            : &state_.mathScaleIndex;
    int scale = *target;
    if (side == Side::top && scale > 0)
        --scale;
    if (side == Side::bottom && scale < 7)
        ++scale;

    if (timebase != state_.timebaseIndex) {
        state_.timebaseIndex = timebase;
        if (spectrum) {
            // The spectrum's scale starts afresh at another sampling rate.
            state_.resetSpectrumScale();
        }
        update();
        QueryParams params;
        params.append({QStringLiteral("value"),
                       QString::number(samplingRateCodes[static_cast<std::size_t>(timebase)])});
        sendGetRequest(QStringLiteral("/api/v1/scope/sampling_rate"), params);
    }
    if (scale != *target) {
        *target = scale;
        if (spectrum)
            recomputeHeldSpectrum(); // the dB zoom of a held frame
        update();
        if (!spectrum && target == &state_.ch1ScaleIndex)
            updateVerticalScale(1, scale);
        else if (!spectrum && target == &state_.ch2ScaleIndex)
            updateVerticalScale(2, scale);
    }
}

void ScopeScreenState::toggleGenerator() {
    state_.isGeneratorVisible = !state_.isGeneratorVisible;
    update();
}

void ScopeScreenState::setGeneratorWaveform(int code) {
    state_.generatorWaveform = code;
    update();
    QueryParams params;
    params.append({QStringLiteral("value"), QString::number(code)});
    sendGetRequest(QStringLiteral("/api/v1/generator/waveform"), params);
}

void ScopeScreenState::setGeneratorFrequency(double hertz) {
    state_.generatorFrequency = hertz;
    update();
    QueryParams params;
    params.append({QStringLiteral("frequency"), formatShortestDouble(hertz)});
    sendGetRequest(QStringLiteral("/api/v1/generator/frequency"), params);
}

void ScopeScreenState::setGeneratorDcLevel(double volts) {
    state_.generatorDcLevel = volts;
    update();
    QueryParams params;
    params.append({QStringLiteral("dc"), formatFixed(volts, 2)});
    sendGetRequest(QStringLiteral("/api/v1/generator/dc"), params);
}

GateContext ScopeScreenState::gateContext() {
    QPointer<ScopeScreenState> self(this);
    return {ipAddress_, context_.presenter, [self] { return self && self->open_; }};
}

QCoro::Task<bool> ScopeScreenState::checkArbSupported() {
    return vesk::checkArbSupported(gateContext());
}

QCoro::Task<bool> ScopeScreenState::checkCalibrationSupported() {
    return vesk::checkCalibrationSupported(gateContext());
}

QCoro::Task<> ScopeScreenState::runCalibration() {
    return vesk::runCalibration(gateContext());
}

void ScopeScreenState::setCursorT1(double position) {
    state_.cursorT1 = position;
    update();
}

void ScopeScreenState::setCursorT2(double position) {
    state_.cursorT2 = position;
    update();
}

std::pair<double, double> ScopeScreenState::measuredVCursors() const {
    switch (state_.measureMode) {
    case 1:
        return {state_.cursorV1Ch1, state_.cursorV2Ch1};
    case 2:
        return {state_.cursorV1Ch2, state_.cursorV2Ch2};
    default:
        return {state_.cursorV1Math, state_.cursorV2Math};
    }
}

void ScopeScreenState::setCursorV1(double divisions) {
    (state_.measureMode == 1   ? state_.cursorV1Ch1
     : state_.measureMode == 2 ? state_.cursorV1Ch2
                               : state_.cursorV1Math) = divisions;
    update();
}

void ScopeScreenState::setCursorV2(double divisions) {
    (state_.measureMode == 1   ? state_.cursorV2Ch1
     : state_.measureMode == 2 ? state_.cursorV2Ch2
                               : state_.cursorV2Math) = divisions;
    update();
}

void ScopeScreenState::setMeasureType(int channel, MeasureType type) {
    (channel == 1 ? state_.ch1MeasureType : state_.ch2MeasureType) = type;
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
