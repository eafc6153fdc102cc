// The arbitrary-waveform slot transfer of ScopeClient: a hand-made POST over a raw TCP connection
// (header and body in one write, then the whole reply until the device closes) and a plain GET.

#include "device/scope_client.h"

#include "common/clock.h"
#include "common/debug_log.h"
#include "common/latch.h"
#include "device/endpoints.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <array>

namespace vesk {

namespace {

constexpr int connectLimitMs = 5000;
constexpr int readInactivityLimitMs = 5000;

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

// The socket of one upload and the waits on it. Every wait ends on any socket event or on the
// scheduler's timer, so that tests drive the time limits by hand.
class UploadSocket {
public:
    UploadSocket() : timer_(Scheduler::current().createTimer()) {
        timer_->setSingleShot(true);
        QObject::connect(timer_.get(), &Timer::timeout, &latch_, [this] {
            timedOut_ = true;
            latch_.fire();
        });
        QObject::connect(&socket, &QTcpSocket::connected, &latch_, &Latch::fire);
        QObject::connect(&socket, &QTcpSocket::readyRead, &latch_, &Latch::fire);
        QObject::connect(&socket, &QTcpSocket::disconnected, &latch_, &Latch::fire);
        QObject::connect(&socket, &QTcpSocket::bytesWritten, &latch_, &Latch::fire);
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &latch_, &Latch::fire);
    }

    // A peer closing the connection is how the reply ends, not an error.
    bool failed() const {
        return socket.error() != QAbstractSocket::UnknownSocketError &&
               socket.error() != QAbstractSocket::RemoteHostClosedError;
    }
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }

    // Connects within the limit; false on failure or time-out (timedOut() tells which).
    QCoro::Task<bool> connectTo(const QString& host, quint16 port, int limitMs) {
        socket.connectToHost(host, port);
        startLimit(limitMs);
        while (!connected() && !failed() && !closed() && !timedOut_)
            co_await nextEvent();
        timer_->stop();
        co_return connected();
    }

    // Waits until everything written left the socket; false when the connection failed first.
    QCoro::Task<bool> flush() {
        while (socket.bytesToWrite() > 0 && !failed() && connected())
            co_await nextEvent();
        co_return socket.bytesToWrite() == 0;
    }

    enum class ReadEnd { closed, failed, quiet, totalLimit, sizeLimit };
    // Reads until the peer closes, the connection fails, no chunk came for inactivityMs, the
    // whole read took totalMs, or more than maxBytes came.
    QCoro::Task<ReadEnd> readAll(QByteArray& reply, int inactivityMs, int totalMs,
                                 qsizetype maxBytes) {
        const std::int64_t deadline = Scheduler::current().nowMs() + totalMs;
        for (;;) {
            reply += socket.read(maxBytes + 1 - reply.size());
            if (reply.size() > maxBytes)
                co_return ReadEnd::sizeLimit;
            if (failed())
                co_return ReadEnd::failed;
            if (closed() && socket.bytesAvailable() == 0)
                co_return ReadEnd::closed;
            const std::int64_t left = deadline - Scheduler::current().nowMs();
            if (left <= 0)
                co_return ReadEnd::totalLimit;
            const bool quietLimit = inactivityMs <= left;
            startLimit(static_cast<int>(quietLimit ? inactivityMs : left));
            co_await nextEvent();
            timer_->stop();
            if (timedOut_ && socket.bytesAvailable() == 0)
                co_return quietLimit ? ReadEnd::quiet : ReadEnd::totalLimit;
            timedOut_ = false;
        }
    }

    bool timedOut() const { return timedOut_; }

    QTcpSocket socket;

private:
    void startLimit(int ms) {
        timedOut_ = false;
        timer_->start(ms);
    }
    QCoro::Task<> nextEvent() {
        latch_.reset();
        co_await latch_.wait();
    }

    Latch latch_;
    std::unique_ptr<Timer> timer_;
    bool timedOut_ = false;
};

} // namespace

QCoro::Task<DeviceResult<Done>> ScopeClient::writeArbitrarySlot(int slot, QByteArray samples) {
    checkArbitrarySlot(slot);
    checkArbitrarySamples(samples);
    // Nothing of the object is used after the first wait: the caller may let go of it.
    const QString ipAddress = ipAddress_;
    if (ipAddress.isEmpty()) {
        debugLog(QString::fromLatin1("[ArbUpload] No ipAddress provided -- can't upload."));
        co_return DeviceFailure{FailureKind::unreachable, 0, QStringLiteral("no address")};
    }

    const HostPort target = hostAndPort(ipAddress);
    debugLog(QString::fromLatin1("[ArbUpload] slot=%1 target=%2:%3 path=%4 bytes=%5")
                 .arg(slot)
                 .arg(target.host)
                 .arg(target.port)
                 .arg(arbitraryUploadPath(slot))
                 .arg(samples.size()));

    UploadSocket upload;
    QTcpSocket& socket = upload.socket;
    std::optional<UploadFailure> failure;
    QByteArray reply;
    do {
        // A port outside the valid range would wrap around to another port.
        if (target.port < 1 || target.port > 65535) {
            failure = UploadFailure{QString::fromLatin1("port %1 is out of range").arg(target.port),
                                    QString::fromLatin1("connect")};
            break;
        }
        const bool connected = co_await upload.connectTo(
            target.host, static_cast<quint16>(target.port), connectLimitMs);
        if (!connected) {
            failure = UploadFailure{upload.timedOut()
                                        ? QString::fromLatin1("connection timed out after 5 s")
                                        : socket.errorString(),
                                    QString::fromLatin1("connect")};
            break;
        }
        debugLog(QString::fromLatin1("[ArbUpload] Connected. Local port %1 -> remote %2:%3")
                     .arg(socket.localPort())
                     .arg(socket.peerAddress().toString())
                     .arg(socket.peerPort()));

        const auto buffer = arbitraryUploadRequest(target.host, slot, samples);
        if (!buffer) {
            failure = UploadFailure{QString::fromLatin1("host name cannot be encoded as ASCII"),
                                    QString::fromLatin1("encode header")};
            break;
        }
        const qsizetype headerSize = buffer->size() - samples.size();
        debugLog(
            QString::fromLatin1("[ArbUpload] Sending %1 bytes (%2 header + %3 body) in one write")
                .arg(buffer->size())
                .arg(headerSize)
                .arg(samples.size()));

        // One write, so that the device receives header and body together.
        const bool written = socket.write(*buffer) == buffer->size();
        const bool flushed = written && co_await upload.flush();
        if (!flushed) {
            failure = UploadFailure{socket.errorString(), QString::fromLatin1("write")};
            break;
        }

        // The reply ends when the device closes. A device that goes quiet fails; one that keeps
        // dripping bytes, or sends far more than a status reply, is decided on what it sent so far.
        const auto end = co_await upload.readAll(reply, readInactivityLimitMs, uploadReplyLimitMs,
                                                 uploadReplyMaxBytes);
        if (end == UploadSocket::ReadEnd::quiet) {
            failure = UploadFailure{QString::fromLatin1("no reply data for 5 s"),
                                    QString::fromLatin1("read reply")};
            break;
        }
        if (end == UploadSocket::ReadEnd::failed) {
            failure = UploadFailure{socket.errorString(), QString::fromLatin1("read reply")};
            break;
        }
        if (end == UploadSocket::ReadEnd::totalLimit)
            debugLog(QString::fromLatin1("[ArbUpload] Reply still open after %1 s; deciding on "
                                         "what arrived")
                         .arg(uploadReplyLimitMs / 1000));
        if (end == UploadSocket::ReadEnd::sizeLimit) {
            debugLog(QString::fromLatin1("[ArbUpload] Reply longer than %1 bytes; deciding on "
                                         "what arrived")
                         .arg(uploadReplyMaxBytes));
            reply.truncate(uploadReplyMaxBytes);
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
        co_return DeviceFailure{upload.timedOut() ? FailureKind::timedOut
                                                  : FailureKind::unreachable,
                                0, failure->description};
    }

    const QString text = asciiText(reply);
    debugLog(QString::fromLatin1("[ArbUpload] Raw response:\n") + text);
    const std::optional<int> status = parseUploadStatus(text);
    debugLog(QString::fromLatin1("[ArbUpload] Parsed status code: ") +
             (status ? QString::number(*status) : QString::fromLatin1("null")));
    socket.abort();
    if (!status)
        co_return DeviceFailure{FailureKind::malformed, 0, QStringLiteral("no status line")};
    if (*status != 200)
        co_return DeviceFailure{FailureKind::httpStatus, *status,
                                QStringLiteral("device returned ") + QString::number(*status)};
    co_return Done{};
}

QCoro::Task<DeviceResult<QByteArray>> ScopeClient::readArbitrarySlot(int slot) {
    checkArbitrarySlot(slot);
    const QString ipAddress = ipAddress_;
    if (ipAddress.isEmpty())
        co_return DeviceFailure{FailureKind::unreachable, 0, QStringLiteral("no address")};

    // Built outside the co_await: g++ 12 miscompiles initializer lists inside coroutine
    // expressions ("array used as initializer").
    QueryParams query;
    query.append({endpoints::arbitrarySlotKey, QString::number(slot)});
    HttpRequest request;
    request.url = deviceUrl(ipAddress, endpoints::arbitrary, query);
    request.timeLimitMs = arbitraryTimeLimitMs;
    const HttpResult result = co_await httpRequest(request);
    if (!result.response) {
        debugLog(QString::fromLatin1("[ArbFetch] Error (slot %1): %2").arg(slot).arg(result.error));
        co_return transportFailure(result);
    }
    if (result.response->statusCode != 200 || result.response->body.size() != arbitrarySamples) {
        debugLog(QString::fromLatin1("[ArbFetch] Unexpected response for slot %1: status=%2 len=%3")
                     .arg(slot)
                     .arg(result.response->statusCode)
                     .arg(result.response->body.size()));
        if (result.response->statusCode != 200)
            co_return DeviceFailure{FailureKind::httpStatus, result.response->statusCode, {}};
        co_return DeviceFailure{
            FailureKind::malformed, 0,
            QStringLiteral("a slot of %1 bytes").arg(result.response->body.size())};
    }
    co_return result.response->body;
}

} // namespace vesk
