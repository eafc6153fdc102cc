#include "common/maker_links.h"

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

} // namespace vesk
