#pragma once

// Reading a device's Wi-Fi set-up page: which kind of page it is and what its form or link says,
// recognised by text heuristics (the device's pages are small hand-written HTML).

#include <QString>

namespace vesk {

struct WifiPageInfo {
    bool isSetupPage = true;
    bool isConnected = true;
    QString formAction = QStringLiteral("/save");
    QString ssidFieldName = QStringLiteral("ssid");
    QString passwordFieldName = QStringLiteral("password");
    QString networkName = QStringLiteral("Unknown Network");
    QString deviceIp;
    QString resetPath = QStringLiteral("/api/reset_wifi");
};

// Updates info from the page text; on a set-up page isConnected keeps its value.
void parseWifiPage(const QString& html, const QString& dialogAddress, WifiPageInfo& info);

// The three built-in sample pages (1: set-up, 2: connected, 3: not connected).
QString wifiSamplePage(int which);

} // namespace vesk
