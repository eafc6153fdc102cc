#include "device_server.h"

#include "emulated_device.h"
#include "request_log.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QTcpSocket>

#include <sys/socket.h>

namespace vesk::emulator {

namespace {

// What is read from a client at a time, and all that Qt buffers of it: one request at its largest,
// so that a whole request always fits. The rest waits in the system's buffers, and TCP holds the
// client back once they are full.
constexpr qint64 readChunkBytes = 16 * 1024;

// Ends the server's side only: the client learns that nothing more comes, and can still send.
void shutDownSending(QTcpSocket* socket) {
    ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
}

} // namespace

struct DeviceServer::Connection {
    QPointer<QTcpSocket> socket;
    QString peer;
    RequestReader reader;
    std::unique_ptr<Timer> limit;
    std::unique_ptr<Timer> pause; // a delayed answer
    bool waiting = false;         // an answer is on its way; later requests wait for it
    bool hung = false;            // answers nothing any more
    bool closing = false;         // the last answer is written; the connection ends after it
    bool heldBack = false;        // the client has not taken its answers; nothing more is read
};

DeviceServer::DeviceServer(EmulatedDevice& device, FaultInjector& faults, RequestLog& log,
                           QObject* parent)
    : QObject(parent), device_(device), faults_(faults), log_(log) {
    connect(&server_, &QTcpServer::newConnection, this, &DeviceServer::onNewConnection);
}

DeviceServer::~DeviceServer() {
    close();
}

bool DeviceServer::listen(const QHostAddress& address, quint16 port) {
    return server_.listen(address, port);
}

qint64 DeviceServer::queuedBytes() const {
    qint64 total = 0;
    for (const auto& [socket, connection] : connections_)
        if (connection->socket)
            total += connection->socket->bytesToWrite();
    return total;
}

void DeviceServer::close() {
    server_.close();
    auto connections = std::move(connections_);
    connections_.clear();
    for (auto& [socket, connection] : connections) {
        if (connection->socket) {
            connection->socket->disconnect(this);
            connection->socket->abort();
            connection->socket->deleteLater();
        }
    }
}

void DeviceServer::onNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->peer = socket->peerAddress().toString() + QLatin1Char(':') +
                           QString::number(socket->peerPort());
        connection->limit = Scheduler::current().createTimer();
        connection->limit->setSingleShot(true);
        connect(connection->limit.get(), &Timer::timeout, this, [this, socket] {
            const auto found = connections_.find(socket);
            if (found == connections_.end())
                return;
            const Connection& timedOut = *found->second;
            if (timedOut.reader.partial() && !timedOut.heldBack && !timedOut.closing)
                logRequest(timedOut, nullptr, 0, "read time-out", 0, 0);
            drop(socket);
        });
        socket->setReadBufferSize(readChunkBytes);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serveBuffered(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this,
                [this, socket] { onBytesWritten(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        Connection& added = *connection;
        connections_.emplace(socket, std::move(connection));
        armLimit(added);
    }
}

// The limit that applies now: the read limit while a request is on its way, the idle limit
// between requests, none while the device owes an answer. A client that does not take its
// answers, and a connection that closes, had theirs armed when that began.
void DeviceServer::armLimit(Connection& connection) {
    if (connection.waiting || connection.hung) {
        connection.limit->stop();
        return;
    }
    if (connection.heldBack || connection.closing)
        return;
    if (connection.reader.partial()) {
        if (!connection.limit->isActive() || connection.limit->interval() != readLimitMs_)
            connection.limit->start(readLimitMs_);
        return;
    }
    connection.limit->start(idleLimitMs);
}

void DeviceServer::onBytesWritten(QTcpSocket* socket) {
    const auto found = connections_.find(socket);
    if (found == connections_.end())
        return;
    Connection& connection = *found->second;
    if (connection.closing) {
        if (socket->bytesToWrite() == 0)
            shutDownSending(socket);
        return;
    }
    if (!connection.heldBack)
        return;
    connection.limit->start(idleLimitMs); // the client takes its answers
    serveBuffered(socket);
}

// Reads and answers requests for as long as the client takes its answers. Called when bytes
// arrive, when a held-back client took some of its answers, and when a delayed answer left.
void DeviceServer::serveBuffered(QTcpSocket* socket) {
    // An answer may end the connection (a drop, a close): it is looked up again every time.
    for (;;) {
        const auto found = connections_.find(socket);
        if (found == connections_.end())
            return;
        Connection& connection = *found->second;
        if (connection.hung || connection.closing) {
            // Nothing more is answered, but what the client still sends is read and forgotten:
            // the buffers stay empty, and a closing socket with unread bytes would send a reset
            // that can destroy the last answer before the client has read it.
            socket->readAll();
            armLimit(connection);
            return;
        }
        if (connection.waiting) {
            armLimit(connection);
            return;
        }
        const bool heldBack = socket->bytesToWrite() >= maxQueuedBytes;
        if (heldBack && !connection.heldBack)
            connection.limit->start(idleLimitMs);
        connection.heldBack = heldBack;
        if (heldBack)
            return; // resumes once the client took some of its answers
        const RequestReader::State state = connection.reader.next();
        if (state == RequestReader::State::needMore) {
            if (socket->bytesAvailable() <= 0) {
                armLimit(connection);
                return;
            }
            if (!connection.reader.partial())
                connection.limit->stop(); // a new request starts its own read limit
            connection.reader.feed(socket->read(readChunkBytes));
            continue;
        }
        if (state == RequestReader::State::error) {
            const WireError& error = connection.reader.error();
            logRequest(connection, nullptr, error.status, nullptr, 0, 0);
            answer(connection, textResponse(error.status, error.reason), false);
            emit requestDone();
            return;
        }
        // Whatever follows this request has its own read limit, from now on.
        connection.limit->stop();
        serve(connection, connection.reader.request());
    }
}

void DeviceServer::serve(Connection& connection, const WireRequest& request) {
    const FaultDecision decision = faults_.next(EmulatedDevice::isTracePath(request.path));
    using Action = FaultDecision::Action;
    if (decision.action == Action::hang) {
        connection.hung = true;
        logRequest(connection, &request, 0, "hang", 0, 0);
        emit requestDone();
        return;
    }
    connection.waiting = true;
    const int deviceWaitMs = decision.action == Action::answer
                                 ? device_.answerWaitMs(request, Scheduler::current().nowMs())
                                 : 0;
    if (deviceWaitMs <= 0) {
        respond(connection, request, decision);
        return;
    }
    // The device is still taking the frame the request is owed; the faults apply once it has.
    QPointer<QTcpSocket> socket = connection.socket;
    if (connection.pause)
        connection.pause.release()->deleteLater();
    connection.pause = Scheduler::current().createTimer();
    connection.pause->setSingleShot(true);
    connect(connection.pause.get(), &Timer::timeout, this, [this, socket, request, decision] {
        if (!socket)
            return;
        const auto found = connections_.find(socket.data());
        if (found == connections_.end())
            return;
        respond(*found->second, request, decision);
        if (socket)
            serveBuffered(socket.data());
    });
    connection.pause->start(deviceWaitMs);
    connection.limit->stop();
}

// The device's answer, held back or replaced as the faults decided.
void DeviceServer::respond(Connection& connection, const WireRequest& request,
                           const FaultDecision& decision) {
    using Action = FaultDecision::Action;
    // The device decides at once; the faults only hold the answer back.
    WireResponse response;
    const char* fault = nullptr;
    if (decision.action == Action::fail) {
        response = textResponse(500, "simulated failure");
        fault = "fail";
    } else if (decision.action == Action::answer) {
        response = device_.handle(request, Scheduler::current().nowMs());
        if (decision.frameBytes && response.status == 200) {
            response.body.truncate(*decision.frameBytes);
            fault = "short frame";
        }
    } else {
        fault = "drop";
    }
    const bool keepAlive = request.keepAlive();
    const int status = decision.action == Action::drop ? 0 : response.status;
    logRequest(connection, &request, status, fault, decision.delayMs, response.body.size());

    QPointer<QTcpSocket> socket = connection.socket;
    auto finish = [this, socket, response, keepAlive, action = decision.action] {
        if (!socket)
            return;
        const auto found = connections_.find(socket.data());
        if (found == connections_.end())
            return;
        Connection& target = *found->second;
        target.waiting = false;
        ++answered_;
        emit requestDone();
        if (action == Action::drop) {
            drop(socket.data());
            return;
        }
        answer(target, response, keepAlive);
    };
    if (decision.delayMs <= 0) {
        finish(); // the caller reads on
        return;
    }
    if (connection.pause) // may be the timer whose answer is running now
        connection.pause.release()->deleteLater();
    connection.pause = Scheduler::current().createTimer();
    connection.pause->setSingleShot(true);
    connect(connection.pause.get(), &Timer::timeout, this, [this, socket, finish] {
        finish();
        if (socket)
            serveBuffered(socket.data());
    });
    connection.pause->start(decision.delayMs);
    connection.limit->stop();
}

void DeviceServer::answer(Connection& connection, const WireResponse& response, bool keepAlive) {
    QTcpSocket* socket = connection.socket;
    if (!socket)
        return;
    socket->write(serializeResponse(response, keepAlive));
    if (!keepAlive)
        closeAfterAnswer(connection);
}

// The answer leaves first, then the server's side closes; the connection ends when the client
// closes its side, or at the read limit. The rest of what the client sends is of no interest.
void DeviceServer::closeAfterAnswer(Connection& connection) {
    connection.closing = true;
    connection.limit->start(readLimitMs_);
    QTcpSocket* socket = connection.socket;
    socket->flush();
    if (socket->bytesToWrite() == 0)
        shutDownSending(socket);
}

void DeviceServer::drop(QTcpSocket* socket) {
    const auto found = connections_.find(socket);
    if (found == connections_.end())
        return;
    std::unique_ptr<Connection> connection = std::move(found->second);
    connections_.erase(found);
    // This may run inside one of the connection's own timers: they go once it has returned.
    if (connection->limit)
        connection->limit.release()->deleteLater();
    if (connection->pause)
        connection->pause.release()->deleteLater();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void DeviceServer::logRequest(const Connection& connection, const WireRequest* request, int status,
                              const char* fault, int delayMs, qsizetype bytes) {
    if (!log_.isOpen())
        return;
    QJsonObject entry{{QStringLiteral("peer"), connection.peer}};
    if (request) {
        entry.insert(QStringLiteral("method"), QString::fromLatin1(request->method));
        entry.insert(QStringLiteral("path"), request->path);
        const QString query = RequestLog::redactedQuery(request->rawQuery);
        if (!query.isEmpty())
            entry.insert(QStringLiteral("query"), query);
    }
    entry.insert(QStringLiteral("status"), status > 0 ? QJsonValue(status) : QJsonValue());
    if (fault)
        entry.insert(QStringLiteral("fault"), QString::fromLatin1(fault));
    if (delayMs > 0)
        entry.insert(QStringLiteral("delay_ms"), delayMs);
    if (status > 0)
        entry.insert(QStringLiteral("bytes"), static_cast<qint64>(bytes));
    log_.write(entry);
}

} // namespace vesk::emulator
