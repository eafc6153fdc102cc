#include "device/tone_link.h"

#include "common/debug_log.h"
#include "common/number_format.h"
#include "device/device_address.h"

#include <QHostInfo>
#include <QUdpSocket>

#include <algorithm>

namespace vesk {

ToneLink::ToneLink(QString host, quint16 port, QObject* parent)
    : QObject(parent), host_(std::move(host)), port_(port) {}

ToneLink::ToneLink() : hasEndpoint_(false) {}

std::unique_ptr<ToneLink> ToneLink::withoutEndpoint() {
    return std::unique_ptr<ToneLink>(new ToneLink());
}

ToneLink::~ToneLink() {
    close();
}

void ToneLink::open() {
    close();
    open_ = true;
    if (!hasEndpoint_)
        return;
    // A numeric address is used as it is: handed to the lookup, it would be looked up in reverse.
    QHostAddress numeric;
    if (numeric.setAddress(host_)) {
        connectTo(numeric);
        return;
    }
    const int lookup = ++lookups_;
    lookupId_ = QHostInfo::lookupHost(host_, this, [this, lookup](const QHostInfo& info) {
        if (lookup != lookups_ || lookupId_ == -1)
            return; // the link was closed or opened again since
        lookupId_ = -1;
        onLookedUp(info);
    });
}

void ToneLink::onLookedUp(const QHostInfo& info) {
    const QString shown = addressForDisplay(host_);
    const QList<QHostAddress> addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || addresses.isEmpty()) {
        const QString notes = QStringLiteral("PianoScreen: cannot send notes: ");
        if (info.error() == QHostInfo::UnknownError)
            fail(notes + QStringLiteral("\"%1\" could not be looked up (%2)")
                             .arg(shown, info.errorString()),
                 tr("\"%1\" could not be looked up (%2)").arg(shown, info.errorString()));
        else
            fail(notes + QStringLiteral("\"%1\" was not found").arg(shown),
                 tr("\"%1\" was not found").arg(shown));
        return;
    }
    // The device speaks IPv4; an IPv6 answer (often link-local, without the interface it needs)
    // is only taken when there is nothing else.
    const auto v4 = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& a) {
        return a.protocol() == QAbstractSocket::IPv4Protocol;
    });
    connectTo(v4 != addresses.end() ? *v4 : addresses.first());
}

void ToneLink::connectTo(const QHostAddress& address) {
    auto socket = std::make_unique<QUdpSocket>();
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    if (!socket->bind(v6 ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4, 0)) {
        const QString error = socket->errorString();
        fail(QStringLiteral("PianoScreen: failed to open UDP socket: ") + error,
             tr("no network socket (%1)").arg(error));
        return;
    }
    destination_ = address;
    socket_ = std::move(socket);
    if (pending_)
        send(*std::exchange(pending_, std::nullopt));
}

void ToneLink::fail(const QString& logLine, const QString& shownReason) {
    debugLog(logLine);
    pending_.reset();
    emit unavailable(shownReason);
}

void ToneLink::close() {
    if (lookupId_ != -1)
        QHostInfo::abortHostLookup(lookupId_);
    lookupId_ = -1;
    if (socket_)
        socket_->close();
    socket_.reset();
    pending_.reset();
    open_ = false;
}

QByteArray ToneLink::payload(double frequency) {
    return formatFixed(frequency, 2).toUtf8();
}

void ToneLink::send(double frequency) {
    if (!socket_) {
        if (lookupId_ != -1)
            pending_ = frequency;
        return;
    }
    if (socket_->writeDatagram(payload(frequency), destination_, port_) < 0) {
        debugLog(QStringLiteral("PianoScreen: send failed: ") + socket_->errorString());
        return;
    }
    ++sentCount_;
}

} // namespace vesk
