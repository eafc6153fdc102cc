#include "announcer.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <QCryptographicHash>

namespace vesk::emulator {

namespace {

void clientCallback(AvahiClient* client, AvahiClientState state, void* userdata) {
    static_cast<Announcer*>(userdata)->onClientState(client, state);
}

void groupCallback(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata) {
    static_cast<Announcer*>(userdata)->onGroupState(group, state);
}

} // namespace

QString defaultInstanceName(const QString& serialNumber) {
    const QByteArray digest =
        QCryptographicHash::hash(serialNumber.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("Vesk-Scope ") + QString::fromLatin1(digest.left(4).toHex().toUpper());
}

Announcer::~Announcer() {
    stop();
}

bool Announcer::start(const QString& instanceName, quint16 port, Report report, QString* error) {
    name_ = instanceName.toUtf8();
    port_ = port;
    report_ = std::move(report);
    poll_ = avahi_threaded_poll_new();
    if (!poll_) {
        if (error)
            *error = QStringLiteral("cannot create the Avahi poll");
        return false;
    }
    int failure = 0;
    // The client's first callbacks run inside avahi_client_new, before client_ is set.
    client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AvahiClientFlags(0), clientCallback,
                               this, &failure);
    if (!client_) {
        if (error)
            *error = QString::fromUtf8(avahi_strerror(failure));
        avahi_threaded_poll_free(poll_);
        poll_ = nullptr;
        return false;
    }
    if (avahi_threaded_poll_start(poll_) < 0) {
        if (error)
            *error = QStringLiteral("cannot start the Avahi poll thread");
        stop();
        return false;
    }
    return true;
}

void Announcer::stop() {
    if (poll_)
        avahi_threaded_poll_stop(poll_);
    if (client_)
        avahi_client_free(client_); // frees the entry group too
    client_ = nullptr;
    group_ = nullptr;
    if (poll_)
        avahi_threaded_poll_free(poll_);
    poll_ = nullptr;
}

void Announcer::publish(AvahiClient* client) {
    if (!group_) {
        group_ = avahi_entry_group_new(client, groupCallback, this);
        if (!group_) {
            report_(QStringLiteral("announcement failed: ") +
                    QString::fromUtf8(avahi_strerror(avahi_client_errno(client))));
            return;
        }
    }
    if (!avahi_entry_group_is_empty(group_))
        return;
    for (;;) {
        const int added = avahi_entry_group_add_service(
            group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), name_.constData(),
            "_http._tcp", nullptr, nullptr, port_, "path=/api/v1", nullptr);
        if (added == AVAHI_ERR_COLLISION) {
            char* other = avahi_alternative_service_name(name_.constData());
            name_ = other;
            avahi_free(other);
            continue;
        }
        if (added < 0 || avahi_entry_group_commit(group_) < 0) {
            report_(QStringLiteral("announcement failed: ") +
                    QString::fromUtf8(avahi_strerror(avahi_client_errno(client))));
            return;
        }
        return;
    }
}

void Announcer::onClientState(AvahiClient* client, int state) {
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        publish(client);
        break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        // The host name changes: the service is published again once the daemon runs.
        if (group_)
            avahi_entry_group_reset(group_);
        break;
    case AVAHI_CLIENT_FAILURE:
        report_(QStringLiteral("announcement stopped: ") +
                QString::fromUtf8(avahi_strerror(avahi_client_errno(client))));
        break;
    default:
        break;
    }
}

void Announcer::onGroupState(AvahiEntryGroup* group, int state) {
    if (state == AVAHI_ENTRY_GROUP_ESTABLISHED) {
        report_(QStringLiteral("announced as \"%1\" (_http._tcp)").arg(QString::fromUtf8(name_)));
    } else if (state == AVAHI_ENTRY_GROUP_COLLISION) {
        // Someone else has the name: take the next one ("... #2") and publish again.
        char* other = avahi_alternative_service_name(name_.constData());
        name_ = other;
        avahi_free(other);
        avahi_entry_group_reset(group);
        publish(avahi_entry_group_get_client(group));
    } else if (state == AVAHI_ENTRY_GROUP_FAILURE) {
        report_(QStringLiteral("announcement failed: ") +
                QString::fromUtf8(
                    avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group)))));
    }
}

} // namespace vesk::emulator
