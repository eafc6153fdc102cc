// The bytes of the arbitrary-waveform upload and the reading of the device's reply: no I/O, so
// that they can be tested and fuzzed on their own.

#include "device/scope_client.h"

#include "device/endpoints.h"

#include <QRegularExpression>

namespace vesk {

std::optional<QByteArray> arbitraryUploadRequest(const QString& host, int slot,
                                                 const QByteArray& samples) {
    for (const QChar c : host)
        if (c.unicode() > 127)
            return std::nullopt;
    const QByteArray header = "POST " + arbitraryUploadPath(slot).toLatin1() + " HTTP/1.1\r\n" +
                              "Host: " + host.toLatin1() + "\r\n" +
                              "Content-Type: application/octet-stream\r\n" +
                              "Content-Length: " + QByteArray::number(samples.size()) + "\r\n" +
                              "Connection: close\r\n" + "\r\n";
    return header + samples;
}

QString arbitraryUploadPath(int slot) {
    return endpoints::arbitrary + QLatin1Char('?') + endpoints::arbitrarySlotKey +
           QLatin1Char('=') + QString::number(slot);
}

std::optional<int> parseUploadStatus(const QString& replyText) {
    const qsizetype lineEnd = replyText.indexOf(QString::fromLatin1("\r\n"));
    const QString firstLine = lineEnd < 0 ? replyText : replyText.left(lineEnd);
    static const QRegularExpression statusPattern(QString::fromLatin1("HTTP/1\\.[01]\\s+(\\d+)"));
    const auto match = statusPattern.match(firstLine);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int code = match.captured(1).toInt(&ok);
    return ok ? std::optional<int>(code) : std::nullopt;
}

} // namespace vesk
