/*
 * Judges typed text by its form alone, with no name lookup, and shortens addresses for messages. A
 * leading bracket leads to the IPv6 check; otherwise a port is split off first and the remaining
 * host is tested as IPv4 or as a host name. The text is never rewritten, only accepted or refused.
 */
#include "device/device_address.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace vesk {

namespace {

constexpr qsizetype longestHostName = 253;
constexpr qsizetype longestShownAddress = 64;

bool isHostName(const QString& host) {
    // Letters, digits and hyphens in dot-separated labels of at most 63 characters, not starting
    // or ending with a hyphen (a trailing dot is allowed).
    static const QRegularExpression pattern(
        QStringLiteral("^(?=.{1,253}\\.?$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    return host.size() <= longestHostName + 1 && pattern.match(host).hasMatch();
}

bool isPort(const QString& text) {
    // Five digits at most keep toInt from overflowing; leading zeros pass, so 00080 counts as 80.
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int port = text.toInt();
    return port >= 1 && port <= 65535;
}

} // namespace

bool isValidDeviceAddress(const QString& text) {
    if (text.isEmpty() || text.size() > longestHostName + 8)
        return false;
    QString host = text;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty() && !(rest.startsWith(QLatin1Char(':')) && isPort(rest.mid(1))))
            return false;
        QHostAddress address;
        return address.setAddress(text.mid(1, close - 1)) &&
               address.protocol() == QAbstractSocket::IPv6Protocol && address.scopeId().isEmpty();
    }
    // An unbracketed ::1 splits here into the host ":" and port 1, and then fails as a host name.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        if (!isPort(text.mid(colon + 1)))
            return false;
        host = text.left(colon);
    }
    // A dotted quad must be a valid IPv4 address; anything else must be a host name.
    static const QRegularExpression dottedNumbers(QStringLiteral("^[0-9.]+$"));
    if (dottedNumbers.match(host).hasMatch()) {
        QHostAddress address;
        return host.count(QLatin1Char('.')) == 3 && address.setAddress(host) &&
               address.protocol() == QAbstractSocket::IPv4Protocol;
    }
    return isHostName(host);
}

QString addressForDisplay(const QString& text) {
    if (text.size() <= longestShownAddress)
        return text;
    // 63 characters plus the ellipsis make exactly 64.
    return text.left(longestShownAddress - 1) + QChar(0x2026);
}

} // namespace vesk
