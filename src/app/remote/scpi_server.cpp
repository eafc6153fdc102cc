#include "remote/scpi_server.h"

#include "common/latch.h"

#include <QPointer>
#include <QTcpSocket>

namespace vesk::scpi {

namespace {

// What Qt reads ahead of the line being carried out; the rest waits in the system's buffers.
constexpr qint64 readChunkBytes = 16 * 1024;

} // namespace

// One client: its socket, its unfinished line and its session. Its lines are carried out one at a
// time, in order, by serve().
class Server::Connection : public QObject {
public:
    qint64 queuedBytes() const { return socket_->bytesToWrite(); }

    Connection(QTcpSocket* socket, Server& server)
        : QObject(&server), socket_(socket), server_(server),
          peer_(socket->peerAddress().toString() + QLatin1Char(':') +
                QString::number(socket->peerPort())) {
        socket_->setParent(this);
        socket_->setReadBufferSize(readChunkBytes);
        // Runs for as long as the connection: it deletes the connection when the client goes.
        serve();
    }

private:
    QCoro::Task<> serve();
    // The next line to carry out; none when more bytes must come first.
    std::optional<QByteArray> nextLine();

    QTcpSocket* socket_;
    Server& server_;
    QString peer_;
    LineReader reader_;
    std::shared_ptr<Session> session_ = std::make_shared<Session>();
};

std::optional<QByteArray> Server::Connection::nextLine() {
    for (;;) {
        if (auto line = reader_.next())
            return line;
        if (reader_.overflowed() || socket_->bytesAvailable() <= 0)
            return std::nullopt;
        reader_.feed(socket_->read(readChunkBytes));
    }
}

QCoro::Task<> Server::Connection::serve() {
    QPointer<Connection> self(this);
    for (;;) {
        if (socket_->state() != QAbstractSocket::ConnectedState)
            break;
        std::optional<QByteArray> line;
        // A client that has not taken its answers gets no more until it does.
        if (socket_->bytesToWrite() < maxQueuedBytes)
            line = nextLine();
        if (reader_.overflowed()) {
            session_->push({ErrorCode::inputBufferOverrun, {}});
            server_.log_(QStringLiteral("%1: a line longer than %2 bytes; connection closed")
                             .arg(peer_)
                             .arg(LineReader::defaultLimit));
            break;
        }
        if (!line) {
            Latch woken;
            connect(socket_, &QIODevice::readyRead, &woken, &Latch::fire);
            connect(socket_, &QIODevice::bytesWritten, &woken, &Latch::fire);
            connect(socket_, &QAbstractSocket::disconnected, &woken, &Latch::fire);
            connect(this, &QObject::destroyed, &woken, &Latch::fire);
            co_await woken.wait();
            if (!self)
                co_return;
            continue;
        }
        if (line->trimmed().isEmpty())
            continue;
        auto executing = server_.interpreter_.execute(session_, std::move(*line));
        const QByteArray answer = co_await std::move(executing);
        if (!self)
            co_return;
        if (!answer.isEmpty())
            socket_->write(answer);
    }
    // Ends after this coroutine returns: it runs inside this object.
    socket_->abort();
    deleteLater();
}

Server::Server(Interpreter& interpreter, std::function<void(const QString&)> log, QObject* parent)
    : QObject(parent), interpreter_(interpreter), log_(std::move(log)) {
    connect(&server_, &QTcpServer::newConnection, this, &Server::onNewConnection);
}

Server::~Server() {
    server_.close();
    // Their lines in progress stop at their guards.
    qDeleteAll(findChildren<Connection*>(Qt::FindDirectChildrenOnly));
}

bool Server::listen(const QHostAddress& address, quint16 port) {
    return server_.listen(address, port);
}

std::size_t Server::openConnections() const {
    return static_cast<std::size_t>(findChildren<Connection*>(Qt::FindDirectChildrenOnly).size());
}

qint64 Server::queuedBytes() const {
    qint64 total = 0;
    for (const Connection* connection : findChildren<Connection*>(Qt::FindDirectChildrenOnly))
        total += connection->queuedBytes();
    return total;
}

void Server::onNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection())
        new Connection(socket, *this);
}

} // namespace vesk::scpi
