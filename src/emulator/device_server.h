#pragma once

// The emulator's HTTP server on a plain TCP listener: reads requests as they arrive (several on a
// kept-alive connection, a hand-made upload on its own), asks the emulated device for each
// answer (waiting, when the device says so, for the frame it is taking), and lets the fault
// injector delay, fail, drop or withhold it. A request that stops
// half-way is dropped after the read limit; the server keeps serving every other connection.
// What one client costs stays bounded: answers it has not taken yet stop the server reading from
// it, and it reads only a request's worth ahead.

#include "faults.h"
#include "http_wire.h"

#include "common/clock.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <unordered_map>

class QTcpSocket;

namespace vesk::emulator {

class EmulatedDevice;
class RequestLog;

class DeviceServer : public QObject {
    Q_OBJECT
public:
    // A request that has not arrived whole within this time is dropped.
    static constexpr int defaultReadLimitMs = 10000;
    // A kept-alive connection without a request for this long is closed, and so is one whose
    // client has taken none of its answers for this long.
    static constexpr int idleLimitMs = 60000;
    // Answers waiting for one client: past this the server reads nothing more from it until it
    // has taken some (a client that pipelines requests and never reads would otherwise make the
    // server hold every answer).
    static constexpr qint64 maxQueuedBytes = 256 * 1024;

    DeviceServer(EmulatedDevice& device, FaultInjector& faults, RequestLog& log,
                 QObject* parent = nullptr);
    ~DeviceServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const { return server_.errorString(); }
    quint16 port() const { return server_.serverPort(); }
    QHostAddress address() const { return server_.serverAddress(); }
    void setReadLimitMs(int ms) { readLimitMs_ = ms; }
    void close();

    std::size_t openConnections() const { return connections_.size(); }
    std::int64_t requestsAnswered() const { return answered_; }
    // Bytes of answers written but not yet taken by the clients, over all connections.
    qint64 queuedBytes() const;

signals:
    // One request was decided on (answered, failed, dropped or withheld).
    void requestDone();

private:
    struct Connection;

    void onNewConnection();
    void onBytesWritten(QTcpSocket* socket);
    void serveBuffered(QTcpSocket* socket);
    void serve(Connection& connection, const WireRequest& request);
    void respond(Connection& connection, const WireRequest& request, const FaultDecision& decision);
    void answer(Connection& connection, const WireResponse& response, bool keepAlive);
    void closeAfterAnswer(Connection& connection);
    void armLimit(Connection& connection);
    void drop(QTcpSocket* socket);
    void logRequest(const Connection& connection, const WireRequest* request, int status,
                    const char* fault, int delayMs, qsizetype bytes);

    EmulatedDevice& device_;
    FaultInjector& faults_;
    RequestLog& log_;
    QTcpServer server_;
    int readLimitMs_ = defaultReadLimitMs;
    std::unordered_map<QTcpSocket*, std::unique_ptr<Connection>> connections_;
    std::int64_t answered_ = 0;
};

} // namespace vesk::emulator
