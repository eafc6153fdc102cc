#include "device/wifi_portal.h"

#include "device/scope_client.h"

namespace vesk {

// Coroutines here build every argument of a co_await call in a local first (see scope_client.cpp).

namespace {

// The URL is made by the caller and lives only in this request: nothing here writes it anywhere.
QCoro::Task<DeviceResult<Done>> submit(QUrl url) {
    HttpRequest request;
    request.url = std::move(url);
    request.timeLimitMs = WifiPortal::submitTimeLimitMs;
    request.maxRedirects = WifiPortal::maxRedirects;
    const HttpResult result = co_await httpRequest(std::move(request));
    if (!result.response)
        co_return transportFailure(result);
    // The client follows the redirects itself; the last reply's status decides.
    const int status = result.response->statusCode;
    if (status != 200 && status != 302)
        co_return DeviceFailure{FailureKind::httpStatus, status, {}};
    co_return Done{};
}

} // namespace

QCoro::Task<DeviceResult<QString>> WifiPortal::fetchPage() const {
    HttpRequest request;
    request.url = pageUrl(address_);
    request.timeLimitMs = pageTimeLimitMs;
    const HttpResult result = co_await httpRequest(std::move(request));
    if (!result.response)
        co_return transportFailure(result);
    if (result.response->statusCode != 200)
        co_return DeviceFailure{FailureKind::httpStatus, result.response->statusCode, {}};
    co_return QString::fromUtf8(result.response->body);
}

QCoro::Task<DeviceResult<Done>> WifiPortal::joinNetwork(WifiCredentials credentials) const {
    QueryParams params;
    params.append({credentials.ssidField, credentials.ssid});
    params.append({credentials.passwordField, credentials.password});
    QUrl url = resolve(address_, credentials.formAction, params);
    auto sending = submit(std::move(url));
    co_return co_await std::move(sending);
}

QCoro::Task<DeviceResult<Done>> WifiPortal::forgetNetwork(QString resetPath) const {
    QUrl url = resolve(address_, resetPath);
    auto sending = submit(std::move(url));
    co_return co_await std::move(sending);
}

} // namespace vesk
