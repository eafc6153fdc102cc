#include "connection/wifi_setup_dialog_state.h"

#include "shell/presenter.h"

#include <QPointer>

namespace vesk {

WifiSetupDialogState::WifiSetupDialogState(QString address, Presenter& presenter, QObject* parent)
    : QObject(parent), address_(std::move(address)), presenter_(presenter) {}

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
    HttpRequest request;
    request.url = wifiPageUrl(address_);
    request.timeLimitMs = pageTimeLimitMs;
    const HttpResult result = co_await httpRequest(std::move(request));
    if (!self || !open_)
        co_return;
    if (result.response && result.response->statusCode == 200) {
        parseWifiPage(QString::fromUtf8(result.response->body), address_, page_);
    } else {
        errorMessage_ = tr("Cannot connect to device page at %1.").arg(address_);
    }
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
    // The network name goes first in the query, then the password.
    QueryParams params;
    params.append({page_.ssidFieldName, network});
    params.append({page_.passwordFieldName, password});
    QString success = tr("Credentials saved. Device is rebooting...");
    QString failure = tr("Failed to submit Wi-Fi settings: %1");
    auto running =
        submit(page_.formAction, std::move(params), std::move(success), std::move(failure));
    co_await std::move(running);
}

QCoro::Task<> WifiSetupDialogState::submitReset() {
    QString success = tr("Wi-Fi network forgotten. Device is resetting...");
    QString failure = tr("Failed to reset Wi-Fi: %1");
    auto running = submit(page_.resetPath, {}, std::move(success), std::move(failure));
    co_await std::move(running);
}

QCoro::Task<> WifiSetupDialogState::submit(QString path, QueryParams params, QString successNotice,
                                           QString failureText) {
    QPointer<WifiSetupDialogState> self(this);
    isSubmitting_ = true;
    emit changed();
    // The client follows up to five redirects; the last reply's status decides.
    HttpRequest request;
    request.url = resolveWifiUri(address_, path, params);
    request.timeLimitMs = submitTimeLimitMs;
    request.maxRedirects = maxRedirects;
    const HttpResult result = co_await httpRequest(std::move(request));
    if (!self || !open_)
        co_return;
    // The failure text never holds the URL or its query, so the password stays hidden.
    if (result.response &&
        (result.response->statusCode == 200 || result.response->statusCode == 302)) {
        isSubmitting_ = false;
        emit finished();
        presenter_.showNotice(successNotice);
        co_return;
    }
    // failureText holds %1 for the reason, so that a translation may place it anywhere.
    const QString description =
        result.response ? tr("Server returned code: %1").arg(result.response->statusCode)
                        : result.error;
    presenter_.showNotice(failureText.arg(description));
    isSubmitting_ = false;
    emit changed();
}

} // namespace vesk
