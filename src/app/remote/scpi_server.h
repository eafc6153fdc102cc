#pragma once

// Remote control over TCP: one line a command, answers as the interpreter gives them, for several
// clients at once. What one client costs stays bounded, and none holds up another: a line longer
// than the limit closes its connection; a client that does not take its answers is read no further
// until it does, and the system's buffers then hold it back; a command that waits for the device
// waits in its own client only.

#include "remote/scpi_interpreter.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <functional>
#include <memory>

class QTcpSocket;

namespace vesk::scpi {

class Server : public QObject {
    Q_OBJECT
public:
    // Answers waiting for one client: past this nothing more of its input is read.
    static constexpr qint64 maxQueuedBytes = 256 * 1024;

    // `log` hears a line for the operator about a client that was closed.
    Server(Interpreter& interpreter, std::function<void(const QString&)> log,
           QObject* parent = nullptr);
    ~Server() override;

    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const { return server_.errorString(); }
    QHostAddress address() const { return server_.serverAddress(); }
    quint16 port() const { return server_.serverPort(); }
    std::size_t openConnections() const;
    // Bytes of answers written but not yet taken by the clients, over all connections.
    qint64 queuedBytes() const;

private:
    class Connection;
    void onNewConnection();

    Interpreter& interpreter_;
    std::function<void(const QString&)> log_;
    QTcpServer server_;
};

} // namespace vesk::scpi
