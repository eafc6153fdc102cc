#pragma once

// The device's side of HTTP/1.1 on the wire: reading one request from the bytes a connection
// brought so far, and writing an answer. Only what a small instrument needs: a request line,
// headers, a body of a declared length (no chunked bodies), keep-alive. The emulator serves with
// it, and the test suite's fake device reads the program's requests with it.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace vesk::emulator {

struct WireRequest {
    QByteArray method;
    QByteArray target;                                // path and query as sent
    QString path;                                     // decoded, without the query
    QByteArray rawQuery;                              // after the '?', as sent
    QByteArray version;                               // "HTTP/1.0" or "HTTP/1.1"
    QList<std::pair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& lowerName) const;
    // The value of a query parameter as a form sends it ('+' for a space, %-escapes); none when
    // the parameter is missing. The first of repeated parameters counts.
    std::optional<QString> param(const QString& key) const;
    // Whether the client asked to keep the connection open after this answer.
    bool keepAlive() const;
};

struct WireResponse {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> extraHeaders{};
};

// A rejected request: the answer it gets; the connection closes after it, since what follows
// the bad bytes cannot be trusted to start a request.
struct WireError {
    int status = 400;
    QByteArray reason;
};

class RequestReader {
public:
    static constexpr qsizetype maxHeaderBytes = 8 * 1024;
    // Far more than any request of the device carries (the slot upload has 256 bytes).
    static constexpr qsizetype maxBodyBytes = 4 * 1024;

    enum class State { needMore, request, error };

    // Takes the bytes that arrived; keeps what it cannot use yet.
    void feed(const QByteArray& bytes) { buffer_ += bytes; }
    // Reads the next whole request from what has arrived, if any. After an error nothing more is
    // read.
    State next();
    // Whether any part of a request is waiting for the rest of it.
    bool partial() const { return !buffer_.isEmpty(); }

    const WireRequest& request() const { return request_; }
    const WireError& error() const { return error_; }

private:
    State fail(int status, const char* reason);

    QByteArray buffer_;
    WireRequest request_;
    WireError error_;
    bool failed_ = false;
};

QByteArray reasonPhrase(int status);
QByteArray serializeResponse(const WireResponse& response, bool keepAlive);
// A plain-text answer with a short reason, for the 4xx and 5xx answers.
WireResponse textResponse(int status, const QByteArray& reason);

} // namespace vesk::emulator
