// The Wi-Fi portal's addresses, apart from its exchanges: plain functions without coroutines, so
// that the page reader's fuzz target can check them.
#include "device/wifi_portal.h"

#include <QStringList>
#include <QUrlQuery>

namespace vesk {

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

} // namespace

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
