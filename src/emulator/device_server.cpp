#include "device_server.h"

#include "emulated_device.h"
#include "request_log.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QTcpSocket>

namespace vesk::emulator {

struct DeviceServer::Connection {
    QPointer<QTcpSocket> socket;
    QString peer;
    RequestReader reader;
    std::unique_ptr<Timer> limit;
    std::unique_ptr<Timer> pause; // a delayed answer
    bool waiting = false;         // an answer is on its way; later requests wait for it
    bool hung = false;            // answers nothing any more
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
            if (found->second->reader.partial())
                logRequest(*found->second, nullptr, 0, "read time-out", 0, 0);
            drop(socket);
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        Connection& added = *connection;
        connections_.emplace(socket, std::move(connection));
        armLimit(added);
    }
}

// The limit that applies now: the read limit while a request is on its way, the idle limit
// between requests, none while the device owes an answer.
void DeviceServer::armLimit(Connection& connection) {
    if (connection.waiting || connection.hung) {
        connection.limit->stop();
        return;
    }
    if (connection.reader.partial()) {
        if (!connection.limit->isActive() || connection.limit->interval() != readLimitMs_)
            connection.limit->start(readLimitMs_);
        return;
    }
    connection.limit->start(idleLimitMs);
}

void DeviceServer::onReadyRead(QTcpSocket* socket) {
    const auto found = connections_.find(socket);
    if (found == connections_.end())
        return;
    Connection& connection = *found->second;
    const QByteArray bytes = socket->readAll();
    // A connection that answers nothing any more still reads, so that its buffers stay empty.
    if (connection.hung)
        return;
    const bool wasPartial = connection.reader.partial();
    connection.reader.feed(bytes);
    if (!wasPartial && !connection.waiting)
        connection.limit->stop(); // a new request starts its own read limit
    serveBuffered(socket);
}

void DeviceServer::serveBuffered(QTcpSocket* socket) {
    // An answer may end the connection (a drop, a close): it is looked up again every time.
    for (;;) {
        const auto found = connections_.find(socket);
        if (found == connections_.end())
            return;
        Connection& connection = *found->second;
        if (connection.waiting || connection.hung) {
            armLimit(connection);
            return;
        }
        const RequestReader::State state = connection.reader.next();
        if (state == RequestReader::State::needMore) {
            armLimit(connection);
            return;
        }
        if (state == RequestReader::State::error) {
            const WireError& error = connection.reader.error();
            logRequest(connection, nullptr, error.status, nullptr, 0, 0);
            answer(connection, textResponse(error.status, error.reason), false);
            emit requestDone();
            return;
        }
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
    if (!keepAlive) {
        // The rest of what the client sent is of no interest; the connection ends once the
        // answer left.
        connection.hung = true;
        socket->disconnectFromHost();
    }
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
