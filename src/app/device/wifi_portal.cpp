#include "device/wifi_portal.h"

#include "device/scope_client.h"

#include <QStringList>

namespace vesk {

// Coroutines here build every argument of a co_await call in a local first (see scope_client.cpp).

namespace {

QString formEncode(const QString& text) {
    // As a browser submits a GET form: spaces become '+', everything else reserved is %-escaped.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, " ").replace(' ', '+'));
}

// The address with "http://" in front unless it names its scheme already.
QString withScheme(const QString& address) {
    if (address.startsWith(QLatin1String("http://")) ||
        address.startsWith(QLatin1String("https://")))
        return address;
    return QStringLiteral("http://") + address;
}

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

QUrl WifiPortal::pageUrl(const QString& address) {
    QString text = withScheme(address);
    if (!text.endsWith(QLatin1Char('/')))
        text.append(QLatin1Char('/'));
    return QUrl(text);
}

QUrl WifiPortal::resolve(const QString& address, const QString& path, const QueryParams& params) {
    const QUrl base(withScheme(address));
    QUrl url;
    url.setScheme(base.scheme());
    url.setHost(base.host());
    url.setPort(base.port());
    url.setPath(path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
    if (!params.isEmpty()) {
        QStringList pairs;
        for (const auto& [key, value] : params)
            pairs << formEncode(key) + QLatin1Char('=') + formEncode(value);
        url.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

} // namespace vesk
