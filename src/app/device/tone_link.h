#pragma once

// The piano's tone link: each frequency the device's generator is to play goes as one UDP
// datagram of decimal text with two decimals ("440.00") to the device's port 5005; a rest is
// 1 Hz ("1.00"). There is no answer and no retry.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QHostInfo;
class QUdpSocket;

namespace vesk {

class ToneLink : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 devicePort = 5005;
    static constexpr double restFrequency = 1.0;

    // Tones to a device's host: a numeric address or a host name, without a port (the port the
    // device answers HTTP on is not its tone port).
    explicit ToneLink(QString host, quint16 port = devicePort, QObject* parent = nullptr);
    // A link to a device without a tone endpoint: it sends nothing and reports nothing.
    static std::unique_ptr<ToneLink> withoutEndpoint();
    ~ToneLink() override;

    // Gets the link ready: a numeric address at once, a host name by one lookup that never
    // blocks. Tones asked for while the name is looked up are not lost: the last one goes out
    // when the address is known.
    void open();
    void close();
    bool isOpen() const { return open_; }

    void send(double frequency);
    void sendRest() { send(restFrequency); }

    static QByteArray payload(double frequency);
    // Datagrams handed to the network so far.
    int sentCount() const { return sentCount_; }

signals:
    // No tone can reach the device: the host name does not resolve or no socket can be had.
    // Emitted once per open(), with the reason in a few plain words.
    void unavailable(const QString& reason);

private:
    ToneLink();
    void onLookedUp(const QHostInfo& info);
    void connectTo(const QHostAddress& address);
    // The log's line in English; shownReason in the user's language for the signal.
    void fail(const QString& logLine, const QString& shownReason);

    QString host_;
    quint16 port_ = devicePort;
    bool hasEndpoint_ = true;
    bool open_ = false;
    int lookupId_ = -1; // the lookup under way, or -1
    int lookups_ = 0;   // lookups started, so that a late answer to an earlier one is ignored
    QHostAddress destination_;
    std::unique_ptr<QUdpSocket> socket_;
    // The last tone asked for while the host name was looked up.
    std::optional<double> pending_;
    int sentCount_ = 0;
};

} // namespace vesk
