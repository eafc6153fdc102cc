#pragma once

#include <QUrl>

namespace vesk {

// The maker's web pages, set when the program is built.
struct MakerLinks {
    static QUrl webSite();
    static QUrl privacyPolicy();
    static QUrl userManual();
};

// Opens a web page in the system's browser through the platform's URL service; false (and a log
// line) when it could not.
bool openWebPage(const QUrl& url);

} // namespace vesk
