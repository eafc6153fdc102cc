#pragma once

#include <QUrl>

namespace vesk {

// The maker's web pages, set when the program is built.
struct MakerLinks {
    static QUrl webSite();
    static QUrl privacyPolicy();
    static QUrl userManual();
};

} // namespace vesk
