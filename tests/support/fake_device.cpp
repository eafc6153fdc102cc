#include "fake_device.h"

#include "device/endpoints.h"
#include "device/http.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vesk::test {

bool spinUntil(const std::function<bool()>& condition, int limitMs) {
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

ReplyCounter::ReplyCounter(const FakeHttpServer& device) : port_(device.port()) {
    const int port = port_;
    connect(&networkManager(), &QNetworkAccessManager::finished, this,
            [this, port](QNetworkReply* reply) {
                if (reply->url().port() == port)
                    ++finished_;
            });
}

bool ReplyCounter::waitFor(std::size_t n, int limitMs) {
    return spinUntil([&] { return finished_ >= n; }, limitMs);
}

bool ReplyCounter::waitUntilIdle(int limitMs) {
    return spinUntil(
        [&] {
            const auto replies = networkManager().findChildren<QNetworkReply*>();
            return std::none_of(replies.begin(), replies.end(), [&](QNetworkReply* r) {
                return r->url().port() == port_ && r->isRunning();
            });
        },
        limitMs);
}

FakeHttpServer::FakeHttpServer() {
    for (const ControlEndpoint& command : controlEndpoints())
        setRoute(command.path, {.body = "{}"});
    connect(&server_, &QTcpServer::newConnection, this, &FakeHttpServer::onConnection);
    server_.listen(QHostAddress::LocalHost, 0);
}

FakeHttpServer::~FakeHttpServer() {
    server_.close();
}

QString FakeHttpServer::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

std::vector<RecordedRequest> FakeHttpServer::requestsTo(const QString& path) const {
    std::vector<RecordedRequest> out;
    for (const auto& r : requests_)
        if (r.path == path)
            out.push_back(r);
    return out;
}

bool FakeHttpServer::waitForRequests(std::size_t n, int limitMs) {
    return spinUntil([&] { return requests_.size() >= n; }, limitMs);
}

void FakeHttpServer::onConnection() {
    while (auto* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { readers_.erase(socket); });
    }
}

void FakeHttpServer::onData(QTcpSocket* socket) {
    emulator::RequestReader& reader = readers_[socket];
    reader.feed(socket->readAll());
    const emulator::RequestReader::State state = reader.next();
    if (state == emulator::RequestReader::State::needMore)
        return;
    if (state == emulator::RequestReader::State::error) {
        // Refused as the emulator refuses it, and not recorded: it is no request of the device's.
        const emulator::WireError& error = reader.error();
        socket->write(
            emulator::serializeResponse(emulator::textResponse(error.status, error.reason), false));
        socket->disconnectFromHost();
        return;
    }
    const emulator::WireRequest& wire = reader.request();
    RecordedRequest request;
    request.method = QString::fromLatin1(wire.method);
    request.rawTarget = QString::fromLatin1(wire.target);
    const qsizetype q = request.rawTarget.indexOf(QLatin1Char('?'));
    request.path = q < 0 ? request.rawTarget : request.rawTarget.left(q);
    if (q >= 0)
        request.query = QUrlQuery(QString::fromLatin1(wire.rawQuery));
    for (const auto& [name, value] : wire.headers)
        request.headers.insert(name, value);
    request.body = wire.body;
    requests_.push_back(request);
    respond(socket, request);
}

void FakeHttpServer::respond(QTcpSocket* socket, const RecordedRequest& request) {
    const auto it = routes_.constFind(request.path);
    Route route;
    if (it == routes_.constEnd()) {
        route.status = 404;
        route.body = "not found";
        route.contentType = "text/plain";
    } else {
        route = *it;
    }
    QPointer<QTcpSocket> guard(socket);
    switch (route.mode) {
    case Route::Mode::hang:
        return;
    case Route::Mode::closeEarly:
        socket->disconnectFromHost();
        return;
    default:
        break;
    }
    const QByteArray response = emulator::serializeResponse(
        {route.status, route.contentType, route.body, route.extraHeaders}, false);

    if (route.mode == Route::Mode::drip) {
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [guard, timer, sent, response] {
            if (!guard)
                return;
            if (*sent >= response.size()) {
                timer->stop();
                guard->disconnectFromHost();
                return;
            }
            guard->write(response.mid((*sent)++, 1));
        });
        timer->start(route.dripIntervalMs);
        return;
    }
    QTimer::singleShot(route.delayMs, socket, [guard, response] {
        if (!guard)
            return;
        guard->write(response);
        guard->disconnectFromHost();
    });
}

FakeTcpListener::FakeTcpListener() {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (auto* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        }
    });
    server_.listen(QHostAddress::LocalHost, 0);
}

QString FakeTcpListener::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

bool FakeTcpListener::waitForReply(int limitMs) {
    if (!spinUntil([&] { return replied_; }, limitMs))
        return false;
    // The bytes are in the program's receive buffer; one more turn of the event loop reads them.
    QCoreApplication::processEvents();
    return true;
}

void FakeTcpListener::sendMore(const QByteArray& bytes) {
    for (const auto& socket : kept_)
        if (socket) {
            socket->write(bytes);
            socket->flush();
        }
    QCoreApplication::processEvents();
}

void FakeTcpListener::onData(QTcpSocket* socket) {
    const QByteArray bytes = socket->readAll();
    received_ += bytes;
    if (replied_)
        return;
    reader_.feed(bytes);
    if (reader_.next() != emulator::RequestReader::State::request)
        return;
    replied_ = true;
    switch (mode) {
    case Mode::replyAndClose:
        socket->write(reply);
        socket->disconnectFromHost();
        break;
    case Mode::replyAndKeepOpen:
        socket->write(reply);
        socket->flush(); // in the peer's receive buffer once waitForReply() returns
        kept_.append(socket);
        break;
    case Mode::closeWithoutReply:
        socket->disconnectFromHost();
        break;
    }
}

FakeUdpReceiver::FakeUdpReceiver() {
    socket_.bind(QHostAddress::LocalHost, 0);
    connect(&socket_, &QUdpSocket::readyRead, this, [this] {
        while (socket_.hasPendingDatagrams()) {
            QByteArray datagram(socket_.pendingDatagramSize(), Qt::Uninitialized);
            socket_.readDatagram(datagram.data(), datagram.size());
            datagrams_.append(datagram);
        }
    });
}

bool FakeUdpReceiver::waitForDatagrams(int n, int limitMs) {
    return spinUntil([&] { return datagrams_.size() >= n; }, limitMs);
}

RefusingPort::RefusingPort() {
    // A plain socket: Qt's would allow the address to be shared.
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("RefusingPort: cannot bind a port on 127.0.0.1");
    port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
    ::close(fd_);
}

QString RefusingPort::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

} // namespace vesk::test
