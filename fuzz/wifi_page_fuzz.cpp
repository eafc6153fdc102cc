// The Wi-Fi page reader against arbitrary text: whatever the page says, requests stay on the
// dialog's device.
#include "connection/wifi_page.h"
#include "device/wifi_portal.h"

#include <QUrl>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString html =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString address = QStringLiteral("192.168.4.1");
    vesk::WifiPageInfo info;
    vesk::parseWifiPage(html, address, info);
    for (const QString& path : {info.formAction, info.resetPath}) {
        const QUrl url = vesk::WifiPortal::resolve(address, path);
        if (url.isValid() && !url.host().isEmpty() && url.host() != address)
            std::abort();
    }
    return 0;
}
