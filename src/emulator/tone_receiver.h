#pragma once

// The tone port: every datagram is a frequency in decimal text ("440.00") that the generator
// plays at once; the piano's rest is "1.00". Nothing is answered.

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

namespace vesk::emulator {

class EmulatedDevice;
class RequestLog;

class ToneReceiver : public QObject {
    Q_OBJECT
public:
    ToneReceiver(EmulatedDevice& device, RequestLog& log, QObject* parent = nullptr);

    bool bind(const QHostAddress& address, quint16 port);
    QString errorString() const { return socket_.errorString(); }
    quint16 port() const { return socket_.localPort(); }

signals:
    void toneReceived(bool applied);

private:
    void onReadyRead();

    EmulatedDevice& device_;
    RequestLog& log_;
    QUdpSocket socket_;
};

} // namespace vesk::emulator
