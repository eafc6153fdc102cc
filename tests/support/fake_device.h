#pragma once

#include "http_wire.h"
#include "qt_printers.h"

// A fake device on 127.0.0.1 for tests that exercise real sockets: a small HTTP server scriptable
// per path, a raw TCP listener for the arbitrary-waveform upload, and a UDP receiver. Ports are
// chosen by the system. Everything runs on the test's thread through the event loop. Requests are
// read, and answers written, as the device emulator reads and writes them.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUdpSocket>
#include <QUrlQuery>

#include <functional>
#include <unordered_map>
#include <vector>

class QTcpSocket;

namespace vesk::test {

struct RecordedRequest {
    QString method;
    QString path; // without the query
    QUrlQuery query;
    QString rawTarget;                    // path and query as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body{};
};

struct Route {
    enum class Mode {
        answer,     // answer after delayMs
        hang,       // never answer, keep the connection open
        closeEarly, // close the connection without any answer
        drip,       // send the answer one byte every dripIntervalMs
    };
    Mode mode = Mode::answer;
    int status = 200;
    QByteArray body{};
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> extraHeaders{};
    int delayMs = 0;
    int dripIntervalMs = 100;
};

class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    FakeHttpServer();
    ~FakeHttpServer() override;

    quint16 port() const { return server_.serverPort(); }
    // "127.0.0.1:<port>", the form the program takes as a device address.
    QString address() const;

    void setRoute(const QString& path, Route route) { routes_[path] = std::move(route); }
    // Paths without a route answer 404. The control commands are routed from the start: like a
    // device, the fake takes each with 200 until a test routes it otherwise.
    const std::vector<RecordedRequest>& requests() const { return requests_; }
    std::vector<RecordedRequest> requestsTo(const QString& path) const;
    // Runs the event loop until n requests arrived or the real time limit passed.
    bool waitForRequests(std::size_t n, int limitMs = 3000);

private:
    void onConnection();
    void onData(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const RecordedRequest& request);

    QTcpServer server_;
    QHash<QString, Route> routes_;
    std::unordered_map<QTcpSocket*, emulator::RequestReader> readers_;
    std::vector<RecordedRequest> requests_;
};

// A raw TCP peer for the upload: collects one request (header plus Content-Length body), then
// answers as scripted.
class FakeTcpListener : public QObject {
    Q_OBJECT
public:
    enum class Mode { replyAndClose, replyAndKeepOpen, closeWithoutReply };

    FakeTcpListener();
    quint16 port() const { return server_.serverPort(); }
    QString address() const;

    Mode mode = Mode::replyAndClose;
    QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK";

    QByteArray received() const { return received_; }
    bool replied() const { return replied_; }
    // Waits until the reply was sent and the program had a turn to read it.
    bool waitForReply(int limitMs = 3000);
    // More bytes on a connection kept open (replyAndKeepOpen), read by the program before return.
    void sendMore(const QByteArray& bytes);

private:
    void onData(QTcpSocket* socket);

    QTcpServer server_;
    QByteArray received_;
    emulator::RequestReader reader_;
    bool replied_ = false;
    QList<QPointer<QTcpSocket>> kept_;
};

class FakeUdpReceiver : public QObject {
    Q_OBJECT
public:
    FakeUdpReceiver();
    quint16 port() const { return socket_.localPort(); }
    const QList<QByteArray>& datagrams() const { return datagrams_; }
    bool waitForDatagrams(int n, int limitMs = 3000);

private:
    QUdpSocket socket_;
    QList<QByteArray> datagrams_;
};

// A port on 127.0.0.1 that refuses every connection, for as long as this object lives: bound, so
// that no other socket can take it, but never listening. (A port freed again can be taken at once
// by another test's listener.)
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    quint16 port() const { return port_; }
    QString address() const; // "127.0.0.1:<port>"

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

// Runs the event loop until the condition holds or the real time limit passed.
bool spinUntil(const std::function<bool()>& condition, int limitMs = 3000);

// Counts the program's HTTP replies from one fake device that finished (answered, failed,
// aborted), so that a test can wait until every request it caused has come back and been handled,
// instead of a fixed time. Replies to other addresses (an earlier test's) are not counted.
class ReplyCounter : public QObject {
    Q_OBJECT
public:
    explicit ReplyCounter(const FakeHttpServer& device);
    std::size_t finished() const { return finished_; }
    // Runs the event loop until n replies finished since this counter was made.
    bool waitFor(std::size_t n, int limitMs = 3000);
    // Runs the event loop until no request to the device is under way (before a test moves the
    // manual clock, so that no request's time limit runs out while the device answers).
    bool waitUntilIdle(int limitMs = 3000);

private:
    int port_;
    std::size_t finished_ = 0;
};

} // namespace vesk::test
