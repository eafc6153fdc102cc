#include "wifi_portal.h"

namespace vesk::emulator {

namespace {

WireResponse html(int status, const QString& body) {
    return WireResponse{status,
                        "text/html; charset=utf-8",
                        QStringLiteral("<html><body>%1</body></html>").arg(body).toUtf8(),
                        {}};
}

} // namespace

WifiPortal::WifiPortal(WifiState state, QString network, QString shownAddress)
    : state_(state), network_(std::move(network)), shownAddress_(std::move(shownAddress)) {}

WireResponse WifiPortal::page() const {
    switch (state_) {
    case WifiState::setup:
        return html(200,
                    QStringLiteral(
                        "<h1>Vesk Scope Wi-Fi Setup</h1>"
                        "<form action=\"/save\" method=\"get\">"
                        "<input type=\"text\" name=\"ssid\" placeholder=\"Wi-Fi Network (SSID)\">"
                        "<input type=\"password\" name=\"password\" placeholder=\"Password\">"
                        "<button type=\"submit\">Save and Reboot</button>"
                        "</form>"));
    case WifiState::connected:
        return html(200, QStringLiteral("<h1>Status: Connected</h1>"
                                        "<p>Network: %1</p>"
                                        "<p>IP Address: %2</p>"
                                        "<a href=\"/reset\">Forget Wi-Fi &amp; Reset</a>")
                             .arg(network_.toHtmlEscaped(), shownAddress_.toHtmlEscaped()));
    case WifiState::notConnected:
        break;
    }
    return html(200, QStringLiteral("<h1>Status: Not Connected</h1>"
                                    "<p>Trying to reach: %1</p>"
                                    "<p>The board is still attempting to connect. Check your "
                                    "router and try refreshing this page.</p>"
                                    "<a href=\"/reset\">Forget Wi-Fi &amp; Reset</a>")
                         .arg(network_.toHtmlEscaped()));
}

WireResponse WifiPortal::save(const WireRequest& request) {
    const QString ssid = request.param(QStringLiteral("ssid")).value_or(QString()).trimmed();
    if (ssid.isEmpty())
        return textResponse(400, "missing ssid");
    if (!request.param(QStringLiteral("password")))
        return textResponse(400, "missing password");
    if (ssid.size() > 32)
        return textResponse(400, "ssid longer than 32 characters");
    network_ = ssid;
    state_ = WifiState::connected;
    return html(200, QStringLiteral("<h1>Saved</h1><p>Rebooting to join %1...</p>")
                         .arg(network_.toHtmlEscaped()));
}

WireResponse WifiPortal::reset() {
    state_ = WifiState::setup;
    return html(200, QStringLiteral("<h1>Wi-Fi forgotten</h1><p>Resetting...</p>"));
}

} // namespace vesk::emulator
