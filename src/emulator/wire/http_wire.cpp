#include "http_wire.h"

#include <QUrl>

namespace vesk::emulator {

namespace {

bool isToken(const QByteArray& text) {
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z') && c != '-' && c != '_')
            return false;
    return true;
}

// A Content-Length of digits only; none when it is anything else (a sign, spaces inside, text,
// more digits than any sane length).
std::optional<qint64> contentLength(const QByteArray& value) {
    const QByteArray text = value.trimmed();
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    return text.toLongLong();
}

} // namespace

QByteArray WireRequest::header(const QByteArray& lowerName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerName)
            return value;
    return {};
}

std::optional<QString> WireRequest::param(const QString& key) const {
    for (QByteArray pair : rawQuery.split('&')) {
        pair.replace('+', ' ');
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        if (QUrl::fromPercentEncoding(name) != key)
            continue;
        return equals < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(equals + 1));
    }
    return std::nullopt;
}

bool WireRequest::keepAlive() const {
    const QByteArray connection = header("connection").trimmed().toLower();
    if (version == "HTTP/1.0")
        return connection == "keep-alive";
    return connection != "close";
}

RequestReader::State RequestReader::fail(int status, const char* reason) {
    failed_ = true;
    buffer_.clear();
    error_ = WireError{status, reason};
    return State::error;
}

RequestReader::State RequestReader::next() {
    if (failed_)
        return State::error;
    // Blank lines before a request are tolerated, as clients may send one after a body.
    while (buffer_.startsWith("\r\n"))
        buffer_.remove(0, 2);
    const qsizetype headerEnd = buffer_.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (buffer_.size() > maxHeaderBytes)
            return fail(431, "request header too large");
        // A request line that cannot become valid is refused without waiting for the rest.
        const qsizetype lineEnd = buffer_.indexOf("\r\n");
        const QByteArray firstLine = lineEnd < 0 ? buffer_ : buffer_.left(lineEnd);
        for (const char c : firstLine)
            if (c == '\0' || c == '\n')
                return fail(400, "malformed request line");
        return State::needMore;
    }
    if (headerEnd > maxHeaderBytes)
        return fail(431, "request header too large");

    const QList<QByteArray> lines = buffer_.left(headerEnd).split('\n');
    WireRequest request;
    const QByteArray requestLine = lines.first().chopped(lines.first().endsWith('\r') ? 1 : 0);
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || !parts[1].startsWith('/') ||
        (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0"))
        return fail(400, "malformed request line");
    request.method = parts[0];
    request.target = parts[1];
    request.version = parts[2];
    const QUrl url(QString::fromLatin1(request.target), QUrl::StrictMode);
    if (!url.isValid())
        return fail(400, "malformed request target");
    request.path = url.path();
    const qsizetype questionMark = request.target.indexOf('?');
    if (questionMark >= 0)
        request.rawQuery = request.target.mid(questionMark + 1);

    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.left(colon)))
            return fail(400, "malformed header line");
        request.headers.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    }

    if (!request.header("transfer-encoding").isEmpty())
        return fail(411, "a body needs a Content-Length");
    // Two different lengths leave it open where this request ends and the next begins: the same
    // length twice is one length, anything else is refused.
    std::optional<qint64> length;
    for (const auto& [name, value] : request.headers) {
        if (name != "content-length")
            continue;
        const auto parsed = contentLength(value);
        if (!parsed || (length && *length != *parsed))
            return fail(400, "invalid Content-Length");
        length = parsed;
    }
    const qint64 bodyLength = length.value_or(0);
    if (bodyLength > maxBodyBytes)
        return fail(413, "body too large");

    const qsizetype bodyStart = headerEnd + 4;
    if (buffer_.size() - bodyStart < bodyLength)
        return State::needMore;
    request.body = buffer_.mid(bodyStart, bodyLength);
    buffer_.remove(0, bodyStart + bodyLength);
    request_ = std::move(request);
    return State::request;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

QByteArray serializeResponse(const WireResponse& response, bool keepAlive) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto& [name, value] : response.extraHeaders)
        out += name + ": " + value + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += response.body;
    return out;
}

WireResponse textResponse(int status, const QByteArray& reason) {
    return WireResponse{status, "text/plain; charset=utf-8", reason + '\n', {}};
}

} // namespace vesk::emulator
