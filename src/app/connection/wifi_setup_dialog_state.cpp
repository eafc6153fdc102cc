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
        errorMessage_ =
            QString::fromLatin1("Cannot connect to device page at ") + address_ + QLatin1Char('.');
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
        presenter_.showNotice(QString::fromLatin1("SSID cannot be empty."));
        co_return;
    }
    // The network name goes first in the query, then the password.
    QueryParams params;
    params.append({page_.ssidFieldName, network});
    params.append({page_.passwordFieldName, password});
    QString success = QString::fromLatin1("Credentials saved. Device is rebooting...");
    QString failure = QString::fromLatin1("Failed to submit Wi-Fi settings: ");
    auto running =
        submit(page_.formAction, std::move(params), std::move(success), std::move(failure));
    co_await std::move(running);
}

QCoro::Task<> WifiSetupDialogState::submitReset() {
    QString success = QString::fromLatin1("Wi-Fi network forgotten. Device is resetting...");
    QString failure = QString::fromLatin1("Failed to reset Wi-Fi: ");
    auto running = submit(page_.resetPath, {}, std::move(success), std::move(failure));
    co_await std::move(running);
}

QCoro::Task<> WifiSetupDialogState::submit(QString path, QueryParams params, QString successNotice,
                                           QString failurePrefix) {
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
    const QString description = result.response ? QString::fromLatin1("Server returned code: ") +
                                                      QString::number(result.response->statusCode)
                                                : result.error;
    presenter_.showNotice(failurePrefix + description);
    isSubmitting_ = false;
    emit changed();
}

} // namespace vesk
