#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace vesk::host {

// Installs the program's translation for the first of the user's languages (LANGUAGE,
// LC_MESSAGES, LANG, in Qt's order) that it has one for, and Qt's own translation of the same
// language for the toolkit's dialogs. English is the language of the source texts: a user who
// prefers it, or whose languages have no translation, gets English. The language chosen for the
// texts never changes how numbers are written (see runApp).
// languages: the user's languages, most wanted first, as QLocale::uiLanguages() gives them.
// Returns the language installed ("de"), or an empty string for English.
QString installUiLanguage(const QStringList& languages = QLocale::system().uiLanguages());

// Removes what installUiLanguage installed; for tests that change the language.
void removeUiLanguage();

} // namespace vesk::host
