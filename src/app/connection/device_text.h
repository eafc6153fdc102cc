#pragma once

#include <QString>

namespace vesk {

// Names and host names come from whoever answers on the local network. Both pieces below are
// applied to them before they are kept or shown.

// The text cut to at most `maxLength` UTF-16 units, never between the two halves of a character.
QString boundedText(const QString& text, qsizetype maxLength);

// The text as it may be shown: without control characters, line and paragraph separators, and
// formatting characters (the bidirectional embeddings, overrides, isolates and marks, zero-width
// characters), which could hide parts of a name or make it read as another one. Unpaired
// surrogates become the replacement character.
QString shownText(const QString& text);

} // namespace vesk
