// What the oscilloscope screen opens besides the chart: the generator's strip, the DC views, what
// it lends the piano, the recalibration, the help and device-information dialog, the maker's web
// pages.

#include "scope/scope_screen_state.h"

#include "common/clock.h"
#include "common/debug_log.h"
#include "common/maker_links.h"
#include "common/number_format.h"
#include "platform/services.h"
#include "scope/trace_processing.h"
#include "settings/settings_routes.h"
#include "shell/navigator.h"
#include "shell/presenter.h"

#include <QPointer>

namespace vesk {

void ScopeScreenState::toggleGenerator() {
    state_.isGeneratorVisible = !state_.isGeneratorVisible;
    update();
}

void ScopeScreenState::onMultimeterPressed() {
    switch (state_.multimeterMode) {
    case MainView::chart:
        showMainView(MainView::multimeter);
        break;
    case MainView::multimeter:
        showMainView(MainView::trend);
        break;
    case MainView::trend:
        showMainView(MainView::chart);
        break;
    }
}

QCoro::Task<> ScopeScreenState::closeTopmost() {
    if (state_.isGeneratorVisible) {
        toggleGenerator();
        co_return;
    }
    if (state_.multimeterMode != MainView::chart) {
        showMainView(MainView::chart);
        co_return;
    }
    QPointer<ScopeScreenState> self(this);
    const QString address = device_->address();
    const bool leave = co_await context_.presenter.confirm(
        tr("Disconnect from %1?").arg(address),
        tr("Acquisition stops and the list of devices shows again."), tr("Disconnect"),
        tr("Cancel"));
    if (!self || !open_ || !leave)
        co_return;
    disconnectDevice();
}

void ScopeScreenState::showMainView(MainView view) {
    if (view == MainView::chart && state_.multimeterMode != MainView::chart)
        // The DC views ask for no frames: their time is no silence of the device.
        lastFrameMs_ = Scheduler::current().nowMs();
    state_.multimeterMode = view;
    update();
    // The multimeter takes the ranges its views need and gives the chart's scales back through
    // setScaleIndex().
    emit mainViewChanged(state_.multimeterMode);
}

void ScopeScreenState::suspendAcquisition() {
    stopPolling();
}

void ScopeScreenState::resumeAcquisition() {
    if (open_ && state_.fetchMode != FetchMode::pause)
        startPolling();
}

DisplayDescription ScopeScreenState::describeDisplay() const {
    const ScopeState& s = state_;
    DisplayDescription display;
    display.triggerChannel = s.triggerChannel;
    display.isRisingEdge = s.isRisingEdge;
    display.triggerLevelRaw = triggerLevelInCounts(s);
    display.triggerPosition = s.triggerPosition;
    display.showCh1 = s.showsChannel(1);
    display.showCh2 = s.showsChannel(2);
    // The calibration is read at each conversion (a status sync may change it); the scales are
    // the ones of this moment.
    QPointer<const ScopeScreenState> self(this);
    display.calibration = [self](int channel) {
        return self ? self->state_.calibration(channel) : ChannelCalibration{};
    };
    display.ch1ScaleIndex = s.ch1ScaleIndex;
    display.ch2ScaleIndex = s.ch2ScaleIndex;
    display.ch1Offset = s.ch1Offset;
    display.ch2Offset = s.ch2Offset;
    return display;
}

void ScopeScreenState::disconnectDevice() {
    emit disconnectRequested();
}

QCoro::Task<> ScopeScreenState::showDeviceInfoDialog() {
    QPointer<ScopeScreenState> self(this);
    DeviceInfoRoute route;
    bool gathered = true;
    try {
        route.appVersion = platform::Registry::instance().versionInfo().versionText();
        auto read = device_->fetchStatus(Device::statusReadTimeLimitMs);
        const DeviceResult<QJsonObject> status = co_await std::move(read);
        if (!self || !open_)
            co_return;
        if (status)
            route.deviceStatus = *status;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Device information: ") + QString::fromUtf8(e.what()));
        gathered = false;
        route.deviceStatus.reset();
        route.appVersion.reset();
    }
    if (!self || !open_)
        co_return;
    if (keyTable_)
        route.shortcuts = keyTable_();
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
            self->requestCalibration();
    };
    context_.navigator.open(route);
}

void ScopeScreenState::openPrivacyPolicy(bool noticeOnFailure) {
    if (!openWebPage(MakerLinks::privacyPolicy()) && noticeOnFailure && open_)
        context_.presenter.showNotice(tr("Could not launch privacy policy"));
}

void ScopeScreenState::launchUserManual() {
    if (!openWebPage(MakerLinks::userManual()) && open_)
        context_.presenter.showNotice(tr("Could not launch user manual"));
}

} // namespace vesk
