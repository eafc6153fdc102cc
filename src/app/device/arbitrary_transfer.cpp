// The arbitrary-waveform slot transfer of ScopeClient: a hand-made POST over a raw TCP connection
// (header and body in one write, then the whole reply until the device closes) and a plain GET.

#include "device/scope_client.h"

#include "common/clock.h"
#include "common/debug_log.h"
#include "common/latch.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>

#include <array>

namespace vesk {

namespace {

constexpr int connectLimitMs = 5000;
constexpr int readInactivityLimitMs = 5000;

std::array<QByteArray, 4>& demoArbSlots() {
    static std::array<QByteArray, 4> demoSlots{
        QByteArray(256, char(128)), QByteArray(256, char(128)), QByteArray(256, char(128)),
        QByteArray(256, char(128))};
    return demoSlots;
}

void checkSlot(int slot) {
    if (slot < 0 || slot > 3)
        throw std::invalid_argument("slot must be 0-3");
}

// ASCII text of the reply, every byte above 127 replaced by U+FFFD.
QString asciiText(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b > 127 ? QChar(QChar::ReplacementCharacter) : QChar(b));
    }
    return text;
}

struct UploadFailure {
    QString description;
    QString step;
};

} // namespace

QCoro::Task<bool> ScopeClient::uploadArbitraryWaveform(int slot, QByteArray samples,
                                                       QString ipAddress) {
    checkSlot(slot);
    if (samples.size() != arbitrarySamples)
        throw std::invalid_argument("samples must be exactly 256 bytes");

    if (isDemo(ipAddress)) {
        demoArbSlots()[static_cast<std::size_t>(slot)] =
            QByteArray(samples.constData(), samples.size());
        debugLog(QString::fromLatin1("[ArbUpload][demo] Accepted upload for slot %1 (%2 bytes)")
                     .arg(slot)
                     .arg(samples.size()));
        co_return true;
    }
    if (ipAddress.isEmpty()) {
        debugLog(QString::fromLatin1("[ArbUpload] No ipAddress provided -- can't upload."));
        co_return false;
    }

    const HostPort target = hostAndPort(ipAddress);
    const QString path = QString::fromLatin1("/api/v1/generator/arbitrary?slot=%1").arg(slot);
    debugLog(QString::fromLatin1("[ArbUpload] slot=%1 target=%2:%3 path=%4 bytes=%5")
                 .arg(slot)
                 .arg(target.host)
                 .arg(target.port)
                 .arg(path)
                 .arg(samples.size()));

    QTcpSocket socket;
    Latch latch;
    auto timer = Scheduler::current().createTimer();
    timer->setSingleShot(true);
    bool timedOut = false;
    QObject::connect(timer.get(), &Timer::timeout, &latch, [&] {
        timedOut = true;
        latch.fire();
    });
    QObject::connect(&socket, &QTcpSocket::connected, &latch, &Latch::fire);
    QObject::connect(&socket, &QTcpSocket::readyRead, &latch, &Latch::fire);
    QObject::connect(&socket, &QTcpSocket::bytesWritten, &latch, &Latch::fire);
    QObject::connect(&socket, &QTcpSocket::disconnected, &latch, &Latch::fire);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &latch, &Latch::fire);

    std::optional<UploadFailure> failure;
    QByteArray reply;
    // A peer closing the connection is how the reply ends, not an error.
    auto socketFailed = [&socket] {
        return socket.error() != QAbstractSocket::UnknownSocketError &&
               socket.error() != QAbstractSocket::RemoteHostClosedError;
    };

    do {
        // 5. Connect, at most 5 seconds.
        if (target.port < 1 || target.port > 65535) {
            failure = UploadFailure{QString::fromLatin1("port %1 is out of range").arg(target.port),
                                    QString::fromLatin1("connect")};
            break;
        }
        socket.connectToHost(target.host, static_cast<quint16>(target.port));
        timer->start(connectLimitMs);
        while (socket.state() != QAbstractSocket::ConnectedState) {
            if (socketFailed() || socket.state() == QAbstractSocket::UnconnectedState)
                break;
            latch.reset();
            co_await latch.wait();
            if (timedOut)
                break;
        }
        timer->stop();
        if (socket.state() != QAbstractSocket::ConnectedState) {
            failure = UploadFailure{timedOut ? QString::fromLatin1("connection timed out after 5 s")
                                             : socket.errorString(),
                                    QString::fromLatin1("connect")};
            break;
        }
        // 6.
        debugLog(QString::fromLatin1("[ArbUpload] Connected. Local port %1 -> remote %2:%3")
                     .arg(socket.localPort())
                     .arg(socket.peerAddress().toString())
                     .arg(socket.peerPort()));

        // 7. Header and body in one buffer.
        bool ascii = true;
        for (const QChar c : target.host)
            ascii = ascii && c.unicode() < 128;
        if (!ascii) {
            failure = UploadFailure{QString::fromLatin1("host name cannot be encoded as ASCII"),
                                    QString::fromLatin1("encode header")};
            break;
        }
        const QByteArray header = "POST " + path.toLatin1() + " HTTP/1.1\r\n" +
                                  "Host: " + target.host.toLatin1() + "\r\n" +
                                  "Content-Type: application/octet-stream\r\n" +
                                  "Content-Length: " + QByteArray::number(samples.size()) + "\r\n" +
                                  "Connection: close\r\n" + "\r\n";
        const QByteArray buffer = header + samples;
        debugLog(
            QString::fromLatin1("[ArbUpload] Sending %1 bytes (%2 header + %3 body) in one write")
                .arg(buffer.size())
                .arg(header.size())
                .arg(samples.size()));

        // 8. One write, then wait until it is flushed.
        if (socket.write(buffer) != buffer.size()) {
            failure = UploadFailure{socket.errorString(), QString::fromLatin1("write")};
            break;
        }
        while (socket.bytesToWrite() > 0 && !socketFailed() &&
               socket.state() == QAbstractSocket::ConnectedState) {
            latch.reset();
            co_await latch.wait();
        }
        if (socket.bytesToWrite() > 0) {
            failure = UploadFailure{socket.errorString(), QString::fromLatin1("write")};
            break;
        }

        // 9. Read until the device closes; 5 seconds without a chunk is a time-out.
        for (;;) {
            reply += socket.readAll();
            if (socket.state() == QAbstractSocket::UnconnectedState || socketFailed())
                break;
            latch.reset();
            timer->start(readInactivityLimitMs);
            co_await latch.wait();
            timer->stop();
            if (timedOut)
                break;
        }
        reply += socket.readAll();
        if (timedOut) {
            failure = UploadFailure{QString::fromLatin1("no reply data for 5 s"),
                                    QString::fromLatin1("read reply")};
            break;
        }
        if (socketFailed()) {
            failure = UploadFailure{socket.errorString(), QString::fromLatin1("read reply")};
            break;
        }
    } while (false);

    if (failure) {
        debugLog(QString::fromLatin1("[ArbUpload] Error (slot %1, %2:%3): %4")
                     .arg(slot)
                     .arg(target.host)
                     .arg(target.port)
                     .arg(failure->description));
        debugLog(QString::fromLatin1("[ArbUpload] Stack: uploadArbitraryWaveform, step \"%1\"")
                     .arg(failure->step));
        socket.abort();
        co_return false;
    }

    // 10. and 11.
    const QString text = asciiText(reply);
    debugLog(QString::fromLatin1("[ArbUpload] Raw response:\n") + text);
    const qsizetype lineEnd = text.indexOf(QString::fromLatin1("\r\n"));
    const QString firstLine = lineEnd < 0 ? text : text.left(lineEnd);
    static const QRegularExpression statusPattern(QString::fromLatin1("HTTP/1\\.[01]\\s+(\\d+)"));
    const auto match = statusPattern.match(firstLine);
    std::optional<int> status;
    if (match.hasMatch()) {
        bool ok = false;
        const int code = match.captured(1).toInt(&ok);
        if (ok)
            status = code;
    }
    debugLog(QString::fromLatin1("[ArbUpload] Parsed status code: ") +
             (status ? QString::number(*status) : QString::fromLatin1("null")));
    // 12.
    socket.abort();
    co_return status == 200;
}

QCoro::Task<std::optional<QByteArray>> ScopeClient::fetchArbitraryWaveform(int slot,
                                                                           QString ipAddress) {
    checkSlot(slot);
    if (isDemo(ipAddress)) {
        const QByteArray& stored = demoArbSlots()[static_cast<std::size_t>(slot)];
        co_return QByteArray(stored.constData(), stored.size());
    }
    if (ipAddress.isEmpty())
        co_return std::nullopt;

    // Built outside the co_await: g++ 12 miscompiles initializer lists inside coroutine
    // expressions ("array used as initializer").
    QueryParams query;
    query.append({QString::fromLatin1("slot"), QString::number(slot)});
    HttpRequest request;
    request.url = deviceUrl(ipAddress, QString::fromLatin1("/api/v1/generator/arbitrary"), query);
    request.timeLimitMs = arbitraryTimeLimitMs;
    const HttpResult result = co_await httpRequest(request);
    if (!result.response) {
        debugLog(QString::fromLatin1("[ArbFetch] Error (slot %1): %2").arg(slot).arg(result.error));
        co_return std::nullopt;
    }
    if (result.response->statusCode != 200 || result.response->body.size() != arbitrarySamples) {
        debugLog(QString::fromLatin1("[ArbFetch] Unexpected response for slot %1: status=%2 len=%3")
                     .arg(slot)
                     .arg(result.response->statusCode)
                     .arg(result.response->body.size()));
        co_return std::nullopt;
    }
    co_return result.response->body;
}

} // namespace vesk
