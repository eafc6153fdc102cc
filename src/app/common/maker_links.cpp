#include "common/maker_links.h"

#include "common/debug_log.h"
#include "platform/services.h"

namespace vesk {

QUrl MakerLinks::webSite() {
    return QUrl(QStringLiteral(VESK_WEBSITE_URL));
}

QUrl MakerLinks::privacyPolicy() {
    return QUrl(QStringLiteral(VESK_PRIVACY_URL));
}

QUrl MakerLinks::userManual() {
    return QUrl(QStringLiteral(VESK_MANUAL_URL));
}

bool openWebPage(const QUrl& url) {
    bool opened = false;
    try {
        opened = platform::Registry::instance().urlOpener().openUrl(url);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("URL service: ") + QString::fromUtf8(e.what()));
    }
    if (!opened)
        debugLog(QStringLiteral("Could not launch ") + url.toString());
    return opened;
}

} // namespace vesk
