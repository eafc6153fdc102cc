#include "ui_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace vesk::host {

namespace {

// The program's .qm files are compiled into the library under this prefix.
const QString ownDirectory = QStringLiteral(":/i18n");

std::unique_ptr<QTranslator>& ownTranslator() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator>& qtTranslator() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

QString installUiLanguage(const QStringList& languages) {
    removeUiLanguage();
    // The languages come as "de-DE", "de", "en-US"... Each is tried in turn; the first that is
    // English or has a translation wins, so that a user who puts English before German gets
    // English, and one who puts French before German gets German.
    for (const QString& language : languages) {
        const QString name = QLocale(language).name(); // "de_DE"; "C" for an unknown language
        if (name.startsWith(QLatin1String("en")))
            return {};
        if (name == QLatin1String("C"))
            continue;
        auto own = std::make_unique<QTranslator>();
        if (!own->load(QLocale(language), QStringLiteral("vesk_scope"), QStringLiteral("_"),
                       ownDirectory))
            continue;
        QCoreApplication::installTranslator(own.get());
        ownTranslator() = std::move(own);
        // The toolkit's own texts (file dialogs, context menus of text fields) in the same
        // language; a missing file leaves them in English.
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt.get());
            qtTranslator() = std::move(qt);
        }
        return ownTranslator()->language().section(QLatin1Char('_'), 0, 0);
    }
    return {};
}

void removeUiLanguage() {
    for (auto* translator : {&ownTranslator(), &qtTranslator()}) {
        if (*translator) {
            QCoreApplication::removeTranslator(translator->get());
            translator->reset();
        }
    }
}

} // namespace vesk::host
