// What the oscilloscope screen opens and drives besides the chart: the generator, the firmware
// gates and recalibration, the help and device-information dialog, the maker's web pages.

#include "scope/scope_screen_state.h"

#include "common/debug_log.h"
#include "common/maker_links.h"
#include "common/number_format.h"
#include "device/scope_client.h"
#include "platform/services.h"
#include "scope/firmware_gates.h"
#include "scope/scope_shortcuts.h"
#include "scope/trace_processing.h"
#include "shell/navigator.h"
#include "shell/presenter.h"

#include <QPointer>

namespace vesk {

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

void ScopeScreenState::openArbitraryEditor(int slot) {
    std::optional<std::vector<int>> cached;
    if (auto it = state_.arbitrarySlotCache.find(slot); it != state_.arbitrarySlotCache.end())
        cached = it->second;
    QPointer<ScopeScreenState> self(this);
    context_.navigator.open(ArbitraryEditorRoute{
        slot, ipAddress_, std::move(cached), [self, slot](const std::vector<int>& samples) {
            if (self)
                self->state_.arbitrarySlotCache[slot] = samples;
        }});
}

QCoro::Task<> ScopeScreenState::activatePianoMode() {
    QPointer<ScopeScreenState> self(this);
    auto gate = checkPianoSupported(gateContext());
    const bool supported = co_await std::move(gate);
    if (!self || !open_ || !supported)
        co_return;
    stopPolling();

    const ScopeState& s = state_;
    PianoRoute route;
    route.deviceAddress = ipAddress_;
    route.triggerChannel = s.triggerChannel;
    route.isRisingEdge = s.isRisingEdge;
    route.triggerLevelRaw = triggerLevelInCounts(s);
    route.triggerPosition = s.triggerPosition;
    route.showCh1 = s.channelSelection == 0 || s.channelSelection == 1;
    route.showCh2 = s.channelSelection == 0 || s.channelSelection == 2;
    // The calibration is read at each conversion (a status sync may change it); the scales are
    // the ones of the moment the piano opened.
    route.calibration = [self](int channel) {
        return self ? self->state_.calibration(channel) : ChannelCalibration{};
    };
    route.ch1ScaleIndex = s.ch1ScaleIndex;
    route.ch2ScaleIndex = s.ch2ScaleIndex;
    route.ch1Offset = s.ch1Offset;
    route.ch2Offset = s.ch2Offset;
    route.onClosed = [self] {
        if (self && self->open_ && self->state_.fetchMode != FetchMode::pause)
            self->startPolling();
    };
    context_.navigator.open(route);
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

void ScopeScreenState::disconnectDevice() {
    context_.navigator.replace(ConnectionRoute{});
}

QCoro::Task<> ScopeScreenState::showDeviceInfoDialog() {
    QPointer<ScopeScreenState> self(this);
    DeviceInfoRoute route;
    bool gathered = true;
    try {
        route.appVersion = platform::Registry::instance().versionInfo().versionText();
        // The demo device answers with the simulator's record, without a request.
        auto read = ScopeClient::fetchStatus(ipAddress_, deviceInfoTimeLimitMs);
        route.deviceStatus = co_await std::move(read);
        if (!self || !open_)
            co_return;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Device information: ") + QString::fromUtf8(e.what()));
        gathered = false;
        route.deviceStatus.reset();
        route.appVersion.reset();
    }
    if (!self || !open_)
        co_return;
    for (const ScopeShortcut& shortcut : scopeShortcuts())
        route.shortcuts.push_back({shortcut.keys, shortcut.what});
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

} // namespace vesk
