#pragma once

// The device's Wi-Fi set-up pages: the small page at its root that offers a form for joining a
// network or reports its client-mode connection, and the requests that page's form and link make
// (plain GETs, as a browser would send them). What the page says is read by whoever shows it; this
// only fetches it and sends what its form or link asks for, always to the device it was made for.

#include "device/device.h"
#include "device/http.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

namespace vesk {

// What the page's form sends to join a network: the network name goes first in the query, then
// the password, under the field names the form gives them.
struct WifiCredentials {
    QString formAction;
    QString ssidField;
    QString ssid;
    QString passwordField;
    QString password;
};

class WifiPortal {
public:
    static constexpr int pageTimeLimitMs = 4000;
    static constexpr int submitTimeLimitMs = 5000;
    static constexpr int maxRedirects = 5;

    explicit WifiPortal(QString address) : address_(std::move(address)) {}

    // The page within 4 s: its text on a 200 answer; any other status is FailureKind::httpStatus.
    QCoro::Task<DeviceResult<QString>> fetchPage() const;
    // The form's request and the page's "forget" link, within 5 s each, following up to five
    // redirects: done when the last answer is 200 or 302; any other status is
    // FailureKind::httpStatus. A failure's detail names the failure only, never the URL or its
    // query, and nothing is logged: the password is never shown nor written down.
    QCoro::Task<DeviceResult<Done>> joinNetwork(WifiCredentials credentials) const;
    QCoro::Task<DeviceResult<Done>> forgetNetwork(QString resetPath) const;

    // The page's own URL: "http://" in front unless a scheme is there, "/" at the end.
    static QUrl pageUrl(const QString& address);
    // A request URL on the device: scheme, host and port always come from the address, so that a
    // form action or link naming another host ("//other.example/save") stays a path on the
    // device. Parameters are form-encoded in their order.
    static QUrl resolve(const QString& address, const QString& path,
                        const QueryParams& params = {});

private:
    QString address_;
};

} // namespace vesk
