#include "connection/wifi_page.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace vesk {

namespace {

QString
firstGroup(const QString& pattern, const QString& text,
           QRegularExpression::PatternOptions options = QRegularExpression::CaseInsensitiveOption) {
    const QRegularExpression re(pattern, options);
    const auto match = re.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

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

void parseWifiPage(const QString& html, const QString& dialogAddress, WifiPageInfo& info) {
    const QString lower = html.toLower();
    static const char* passwordMarks[] = {"type=\"password\"",        "type='password'",
                                          "name=\"password\"",        "name='password'",
                                          "placeholder=\"password\"", "placeholder='password'"};
    bool setup = false;
    for (const char* mark : passwordMarks)
        setup = setup || lower.contains(QLatin1String(mark));

    if (setup) {
        info.isSetupPage = true;
        const QString action = firstGroup(QStringLiteral(R"(action=["']([^"']+)["'])"), html);
        info.formAction = action.isEmpty() ? QStringLiteral("/save") : action;
        const auto ssid = QRegularExpression(
                              QStringLiteral(R"(name=["']([^"']*(?:ssid|network|wifi)[^"']*)["'])"),
                              QRegularExpression::CaseInsensitiveOption)
                              .match(html);
        info.ssidFieldName = ssid.hasMatch() ? ssid.captured(1) : QStringLiteral("ssid");
        const auto password =
            QRegularExpression(
                QStringLiteral(R"(name=["']([^"']*(?:password|pass|pwd)[^"']*)["'])"),
                QRegularExpression::CaseInsensitiveOption)
                .match(html);
        info.passwordFieldName =
            password.hasMatch() ? password.captured(1) : QStringLiteral("password");
        return;
    }

    info.isSetupPage = false;
    info.isConnected = !lower.contains(QLatin1String("not connected"));

    const QString label = QStringLiteral(R"((?:Trying to reach|Network|SSID|WiFi|Wi-Fi)\s*:\s*)");
    QString name = firstGroup(label + QStringLiteral(R"(([^<>\n\r\t]+))"), html).trimmed();
    if (name.isEmpty())
        name = firstGroup(label + QStringLiteral(R"(<[^>]+>([^<>\n\r\t]+)<)"), html).trimmed();
    info.networkName =
        name.isEmpty() ? QCoreApplication::translate("WifiPage", "Unknown Network") : name;

    static const QRegularExpression ipPattern(
        QStringLiteral(R"(\b\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}\b)"));
    const auto ip = ipPattern.match(html);
    info.deviceIp = ip.hasMatch() ? ip.captured(0) : dialogAddress;

    const QString reset = firstGroup(
        QStringLiteral(R"((?:href|action)=["']([^"']*(?:reset|forget|clear)[^"']*)["'])"), html);
    info.resetPath = reset.isEmpty() ? QStringLiteral("/api/reset_wifi") : reset;
}

QUrl wifiPageUrl(const QString& address) {
    QString text = withScheme(address);
    if (!text.endsWith(QLatin1Char('/')))
        text.append(QLatin1Char('/'));
    return QUrl(text);
}

QUrl resolveWifiUri(const QString& address, const QString& path, const QueryParams& params) {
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

QString wifiSamplePage(int which) {
    switch (which) {
    case 1:
        return QStringLiteral(
            "<html><body><h1>vesk_scope Wi-Fi Setup</h1>"
            "<form action=\"/save\" method=\"get\">"
            "<input type=\"text\" name=\"ssid\" placeholder=\"Wi-Fi Network (SSID)\">"
            "<input type=\"password\" name=\"password\" placeholder=\"Password\">"
            "<button type=\"submit\">Save and Reboot</button>"
            "</form></body></html>");
    case 2:
        return QStringLiteral("<html><body><h1>Status: Connected</h1>"
                              "<p>Network: Workshop-5G</p>"
                              "<p>IP Address: 192.168.1.57</p>"
                              "<a href=\"/reset\">Forget Wi-Fi &amp; Reset</a>"
                              "</body></html>");
    default:
        return QStringLiteral(
            "<html><body><h1>Status: Not Connected</h1>"
            "<p>Trying to reach: Workshop-5G</p>"
            "<p>The board is still attempting to connect. Check your router and try refreshing "
            "this page.</p>"
            "<a href=\"/reset\">Forget Wi-Fi &amp; Reset</a>"
            "</body></html>");
    }
}

} // namespace vesk
