#include "emulator.h"

#include "device/tone_link.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QNetworkInterface>
#include <QPointer>

#include <random>

namespace vesk::emulator {

namespace {

std::uint64_t freshSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// The address the connected Wi-Fi page gives as the device's own: the listening address, or the
// machine's first IPv4 address on a network when it listens on all of them.
QString shownAddress(const QHostAddress& listening) {
    if (!listening.isEqual(QHostAddress::AnyIPv4) && listening != QHostAddress::Any)
        return listening.toString();
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    return QStringLiteral("127.0.0.1");
}

// A loopback address is this computer's own: announcing it would list a device that no other
// computer can reach.
bool reachableFromOtherComputers(const QHostAddress& listening) {
    return !listening.isLoopback();
}

DeviceSettings withShownAddress(DeviceSettings settings, const QString& address) {
    settings.shownAddress = shownAddress(QHostAddress(address));
    return settings;
}

} // namespace

Emulator::Emulator(EmulatorOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)),
      device_(withShownAddress(options_.device, options_.address)),
      faults_(options_.faults, options_.seed ? *options_.seed : freshSeed()) {}

Emulator::~Emulator() {
    stop();
}

QString Emulator::instanceName() const {
    return options_.name ? *options_.name : defaultInstanceName(options_.device.serialNumber);
}

QString Emulator::deviceAddress() const {
    const QHostAddress listening(options_.address);
    const bool any = listening.isEqual(QHostAddress::AnyIPv4) || listening == QHostAddress::Any;
    QString host = any ? QStringLiteral("127.0.0.1") : listening.toString();
    if (listening.protocol() == QAbstractSocket::IPv6Protocol && !any)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return httpPort() == 80 ? host : host + QLatin1Char(':') + QString::number(httpPort());
}

void Emulator::say(const QString& line) {
    if (onMessage)
        onMessage(line);
}

bool Emulator::start(QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        stop();
        return false;
    };
    if (!options_.logPath.isEmpty()) {
        QString why;
        if (!log_.open(options_.logPath, &why))
            return fail(QStringLiteral("cannot open the log %1: %2").arg(options_.logPath, why));
    }
    const QHostAddress address(options_.address);
    server_ = std::make_unique<DeviceServer>(device_, faults_, log_);
    server_->setReadLimitMs(options_.readTimeoutMs);
    if (!server_->listen(address, static_cast<quint16>(options_.port)))
        return fail(QStringLiteral("cannot listen on %1 port %2: %3")
                        .arg(options_.address)
                        .arg(options_.port)
                        .arg(server_->errorString()));
    tones_ = std::make_unique<ToneReceiver>(device_, log_);
    if (!tones_->bind(address, static_cast<quint16>(options_.udpPort)))
        return fail(QStringLiteral("cannot open the tone port %1/udp: %2")
                        .arg(options_.udpPort)
                        .arg(tones_->errorString()));
    const bool open = reachableFromOtherComputers(address);
    // The program sends its piano's tones to the device's port only: elsewhere they never arrive.
    const QString tones =
        udpPort() == ToneLink::devicePort
            ? QStringLiteral("tones on UDP port %1").arg(udpPort())
            : QStringLiteral("tones on UDP port %1; warning: the program sends them to port %2 "
                             "only, so its piano is silent here")
                  .arg(udpPort())
                  .arg(ToneLink::devicePort);
    say(QStringLiteral("listening on http://%1:%2/ (%3), %4; connect the program to %5")
            .arg(options_.address)
            .arg(httpPort())
            .arg(tones)
            .arg(open ? QStringLiteral("open to the network")
                      : QStringLiteral("for this computer only (--address 0.0.0.0 opens it to "
                                       "the network)"))
            .arg(deviceAddress()));

    if (options_.announce && !open)
        say(QStringLiteral("not announced over DNS-SD: other computers cannot reach %1")
                .arg(options_.address));
    if (options_.announce && open) {
        announcer_ = std::make_unique<Announcer>();
        // Avahi reports on its own thread; the lines are said on this one.
        QPointer<Emulator> self(this);
        auto report = [self](const QString& line) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, line] {
                    if (self)
                        self->say(line);
                },
                Qt::QueuedConnection);
        };
        QString why;
        if (!announcer_->start(instanceName(), httpPort(), report, &why)) {
            say(QStringLiteral("not announced over DNS-SD (%1); connect by address").arg(why));
            announcer_.reset();
        }
    }
    return true;
}

void Emulator::stop() {
    announcer_.reset();
    if (server_)
        server_->close();
    tones_.reset();
}

} // namespace vesk::emulator
