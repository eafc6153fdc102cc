#include "connection/wifi_setup_dialog_state.h"

#include "shell/presenter.h"

#include <QPointer>

namespace vesk {

WifiSetupDialogState::WifiSetupDialogState(QString address, Presenter& presenter, QObject* parent)
    : QObject(parent), address_(std::move(address)), portal_(address_), presenter_(presenter) {}

void WifiSetupDialogState::close() {
    open_ = false;
}

WifiSetupDialogState::View WifiSetupDialogState::view() const {
    if (isLoading_)
        return View::loading;
    if (errorMessage_)
        return View::error;
    if (page_.isSetupPage)
        return View::setup;
    return page_.isConnected ? View::connected : View::notConnected;
}

QCoro::Task<> WifiSetupDialogState::fetchDeviceWifiStatus() {
    QPointer<WifiSetupDialogState> self(this);
    isLoading_ = true;
    errorMessage_.reset();
    emit changed();
    auto loading = portal_.fetchPage();
    const DeviceResult<QString> page = co_await std::move(loading);
    if (!self || !open_)
        co_return;
    if (page)
        parseWifiPage(*page, address_, page_);
    else
        errorMessage_ = tr("Cannot connect to device page at %1.").arg(address_);
    isLoading_ = false;
    emit changed();
}

void WifiSetupDialogState::loadMockCase(int which) {
    parseWifiPage(wifiSamplePage(which), address_, page_);
    isLoading_ = false;
    errorMessage_.reset();
    emit changed();
}

QCoro::Task<> WifiSetupDialogState::submitWifiSetup() {
    const QString network = ssidText.trimmed();
    const QString password = passwordText.trimmed();
    if (network.isEmpty()) {
        presenter_.showNotice(tr("SSID cannot be empty."));
        co_return;
    }
    WifiCredentials credentials{page_.formAction, page_.ssidFieldName, network,
                                page_.passwordFieldName, password};
    QString success = tr("Credentials saved. Device is rebooting...");
    QString failure = tr("Failed to submit Wi-Fi settings: %1");
    auto request = portal_.joinNetwork(std::move(credentials));
    auto running = submit(std::move(request), std::move(success), std::move(failure));
    co_await std::move(running);
}

QCoro::Task<> WifiSetupDialogState::submitReset() {
    QString success = tr("Wi-Fi network forgotten. Device is resetting...");
    QString failure = tr("Failed to reset Wi-Fi: %1");
    auto request = portal_.forgetNetwork(page_.resetPath);
    auto running = submit(std::move(request), std::move(success), std::move(failure));
    co_await std::move(running);
}

QCoro::Task<> WifiSetupDialogState::submit(QCoro::Task<DeviceResult<Done>> request,
                                           QString successNotice, QString failureText) {
    QPointer<WifiSetupDialogState> self(this);
    isSubmitting_ = true;
    emit changed();
    const DeviceResult<Done> result = co_await std::move(request);
    if (!self || !open_)
        co_return;
    if (result) {
        isSubmitting_ = false;
        emit finished();
        presenter_.showNotice(successNotice);
        co_return;
    }
    // failureText holds %1 for the reason, so that a translation may place it anywhere. The
    // reason never holds the URL or its query, so the password stays hidden.
    const DeviceFailure& failure = result.failure();
    const QString description = failure.kind == FailureKind::httpStatus
                                    ? tr("Server returned code: %1").arg(failure.httpStatus)
                                    : failure.detail;
    presenter_.showNotice(failureText.arg(description));
    isSubmitting_ = false;
    emit changed();
}

} // namespace vesk
