#pragma once

// Reading a device's Wi-Fi set-up page: which kind of page it is and what its form or link says,
// recognised by text heuristics (the device's pages are small hand-written HTML).

#include "device/http.h"

#include <QString>
#include <QUrl>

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

// The page's own URL: "http://" in front unless a scheme is there, "/" at the end.
QUrl wifiPageUrl(const QString& address);

// A request URL on the dialog's device: scheme, host and port always come from the address, so a
// form action or link that names another host ("//other.example/save") stays a path on the device.
// Parameters are form-encoded in their order.
QUrl resolveWifiUri(const QString& address, const QString& path, const QueryParams& params = {});

// The three built-in sample pages (1: set-up, 2: connected, 3: not connected).
QString wifiSamplePage(int which);

} // namespace vesk
