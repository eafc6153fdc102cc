#include "tone_receiver.h"

#include "emulated_device.h"
#include "request_log.h"

#include "common/clock.h"

#include <QJsonObject>
#include <QNetworkDatagram>

namespace vesk::emulator {

ToneReceiver::ToneReceiver(EmulatedDevice& device, RequestLog& log, QObject* parent)
    : QObject(parent), device_(device), log_(log) {
    connect(&socket_, &QUdpSocket::readyRead, this, &ToneReceiver::onReadyRead);
}

bool ToneReceiver::bind(const QHostAddress& address, quint16 port) {
    return socket_.bind(address, port);
}

void ToneReceiver::onReadyRead() {
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_.receiveDatagram(64);
        const bool applied = device_.applyTone(datagram.data(), Scheduler::current().nowMs());
        log_.write(
            QJsonObject{{QStringLiteral("udp"),
                         QString::fromLatin1(datagram.data().left(32).toPercentEncoding(" .-+"))},
                        {QStringLiteral("peer"), datagram.senderAddress().toString()},
                        {QStringLiteral("applied"), applied}});
        emit toneReceived(applied);
    }
}

} // namespace vesk::emulator
