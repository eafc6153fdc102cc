#include "device/tone_link.h"

#include "common/debug_log.h"
#include "common/number_format.h"

#include <QUdpSocket>

namespace vesk {

ToneLink::ToneLink(const QString& deviceAddress, quint16 port)
    : deviceAddress_(deviceAddress), port_(port) {
    QHostAddress address;
    if (address.setAddress(deviceAddress))
        destination_ = address;
}

ToneLink::~ToneLink() {
    close();
}

void ToneLink::open() {
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(QHostAddress::AnyIPv4, 0)) {
        debugLog(QStringLiteral("PianoScreen: failed to open UDP socket: ") +
                 socket->errorString());
        return;
    }
    socket_ = std::move(socket);
}

void ToneLink::close() {
    if (socket_)
        socket_->close();
    socket_.reset();
}

QByteArray ToneLink::payload(double frequency) {
    return formatFixed(frequency, 2).toUtf8();
}

void ToneLink::send(double frequency) {
    if (!socket_)
        return;
    if (!destination_) {
        debugLog(QStringLiteral("PianoScreen: send failed: \"%1\" is not a numeric IP address")
                     .arg(deviceAddress_));
        return;
    }
    if (socket_->writeDatagram(payload(frequency), *destination_, port_) < 0) {
        debugLog(QStringLiteral("PianoScreen: send failed: ") + socket_->errorString());
        return;
    }
    ++sentCount_;
}

} // namespace vesk
