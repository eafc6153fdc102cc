#pragma once

// The piano's tone link: each frequency the device's generator is to play goes as one UDP
// datagram of decimal text with two decimals ("440.00") to the device's port 5005; a rest is
// 1 Hz ("1.00"). There is no answer and no retry.

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <memory>
#include <optional>

class QUdpSocket;

namespace vesk {

class ToneLink {
public:
    static constexpr quint16 devicePort = 5005;
    static constexpr double restFrequency = 1.0;

    // The destination must be a numeric IP address; any other (a host name, an address with a
    // port, "demo") makes every send fail with a log line, and the piano is silent.
    explicit ToneLink(const QString& deviceAddress, quint16 port = devicePort);
    ~ToneLink();

    // Binds a socket to a port the system chooses; a failure is logged and sends are skipped.
    void open();
    void close();
    bool isOpen() const { return socket_ != nullptr; }

    void send(double frequency);
    void sendRest() { send(restFrequency); }

    static QByteArray payload(double frequency);
    // Datagrams handed to the network so far.
    int sentCount() const { return sentCount_; }

private:
    QString deviceAddress_;
    // The address read as a numeric IP address once; none when it is not one.
    std::optional<QHostAddress> destination_;
    quint16 port_;
    std::unique_ptr<QUdpSocket> socket_;
    int sentCount_ = 0;
};

} // namespace vesk
