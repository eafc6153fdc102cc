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
