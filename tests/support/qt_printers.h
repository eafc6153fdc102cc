/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, which is why they sit in
 * the global namespace beside the Qt types. Include the header wherever such values are compared.
 */
#pragma once

// Readable GoogleTest output for Qt values (otherwise a QString prints as a list of raw bytes).

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    *os << ']';
}
// The cut to 80 bytes comes before the percent-encoding, so a NUL prints as %00 and the text can
// run past 80 characters.
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << "QByteArray(" << b.size() << " bytes: \""
        << b.left(80).toPercentEncoding(" /:=&?").toStdString()
        << (b.size() > 80 ? "...\")" : "\")");
}
// Alpha is included: opaque red prints as #ffff0000.
inline void PrintTo(const QColor& c, std::ostream* os) {
    *os << c.name(QColor::HexArgb).toStdString();
}
inline void PrintTo(const QUrl& u, std::ostream* os) {
    *os << u.toString().toStdString();
}
