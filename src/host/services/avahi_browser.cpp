#include "services/avahi_browser.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace vesk::host {

struct AvahiServiceBrowser::Browse {
    int handle = 0;
    QPointer<AvahiServiceBrowser> owner;
    ::AvahiServiceBrowser* browser = nullptr;
};

namespace {

using Browse = AvahiServiceBrowser::Browse;

// Called on the poll thread: hand the result to the UI thread. The application object outlives
// every browser, so it is the safe target; the owner is checked once there.
void post(const Browse& browse, bool found, platform::DiscoveredService service) {
    QPointer<AvahiServiceBrowser> owner = browse.owner;
    const int handle = browse.handle;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [owner, handle, found, service = std::move(service)] {
            if (owner)
                owner->deliver(handle, found, service);
        },
        Qt::QueuedConnection);
}

void onResolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol,
                AvahiResolverEvent event, const char* name, const char*, const char*,
                const char* hostName, const AvahiAddress* address, uint16_t port, AvahiStringList*,
                AvahiLookupResultFlags, void* userdata) {
    const auto* browse = static_cast<Browse*>(userdata);
    if (event == AVAHI_RESOLVER_FOUND && address) {
        char text[AVAHI_ADDRESS_STR_MAX] = {};
        avahi_address_snprint(text, sizeof text, address);
        post(*browse, true,
             {QString::fromUtf8(name), QString::fromUtf8(hostName ? hostName : ""),
              QStringList{QString::fromLatin1(text)}, port});
    }
    avahi_service_resolver_free(resolver);
}

void onBrowse(::AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
              AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
              AvahiLookupResultFlags, void* userdata) {
    auto* browse = static_cast<Browse*>(userdata);
    switch (event) {
    case AVAHI_BROWSER_NEW:
        if (!avahi_service_resolver_new(avahi_service_browser_get_client(browser), interface,
                                        protocol, name, type, domain, AVAHI_PROTO_INET,
                                        AvahiLookupFlags(0), onResolved, browse))
            break; // an unresolvable service is simply not listed
        break;
    case AVAHI_BROWSER_REMOVE:
        post(*browse, false, {QString::fromUtf8(name), {}, {}, 0});
        break;
    default:
        break;
    }
}

} // namespace

AvahiServiceBrowser::AvahiServiceBrowser() = default;

AvahiServiceBrowser::~AvahiServiceBrowser() {
    if (poll_)
        avahi_threaded_poll_stop(poll_);
    if (client_)
        avahi_client_free(client_); // frees its browsers and resolvers too
    if (poll_)
        avahi_threaded_poll_free(poll_);
}

QString AvahiServiceBrowser::ensureClient() {
    if (client_) {
        if (avahi_client_get_state(client_) != AVAHI_CLIENT_FAILURE)
            return {};
        // The daemon went away; start over with a new connection.
        avahi_threaded_poll_stop(poll_);
        avahi_client_free(client_);
        client_ = nullptr;
        avahi_threaded_poll_free(poll_);
        poll_ = nullptr;
    }
    poll_ = avahi_threaded_poll_new();
    if (!poll_)
        return QStringLiteral("Cannot create the Avahi poll");
    int error = 0;
    client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AvahiClientFlags(0), nullptr,
                               nullptr, &error);
    if (!client_) {
        avahi_threaded_poll_free(poll_);
        poll_ = nullptr;
        return QString::fromUtf8(avahi_strerror(error));
    }
    if (avahi_threaded_poll_start(poll_) < 0) {
        avahi_client_free(client_);
        client_ = nullptr;
        avahi_threaded_poll_free(poll_);
        poll_ = nullptr;
        return QStringLiteral("Cannot start the Avahi poll thread");
    }
    return {};
}

platform::ServiceBrowser::StartResult AvahiServiceBrowser::start(const QString& serviceType,
                                                                 Listener listener) {
    if (const QString error = ensureClient(); !error.isEmpty())
        return {std::nullopt, error};
    auto browse = std::make_unique<Browse>();
    browse->handle = nextHandle_++;
    browse->owner = this;
    const QByteArray type = serviceType.toUtf8();
    avahi_threaded_poll_lock(poll_);
    browse->browser =
        avahi_service_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, type.constData(),
                                  nullptr, AvahiLookupFlags(0), onBrowse, browse.get());
    const QString error = browse->browser
                              ? QString()
                              : QString::fromUtf8(avahi_strerror(avahi_client_errno(client_)));
    avahi_threaded_poll_unlock(poll_);
    if (!browse->browser)
        return {std::nullopt, error};
    const int handle = browse->handle;
    listeners_.insert(handle, std::move(listener));
    browses_.push_back(std::move(browse));
    return {handle, {}};
}

void AvahiServiceBrowser::stop(int handle) {
    listeners_.remove(handle);
    for (auto& browse : browses_) {
        if (browse->handle != handle || !browse->browser)
            continue;
        avahi_threaded_poll_lock(poll_);
        avahi_service_browser_free(browse->browser);
        avahi_threaded_poll_unlock(poll_);
        browse->browser = nullptr;
    }
}

void AvahiServiceBrowser::deliver(int handle, bool found,
                                  const platform::DiscoveredService& service) {
    const auto it = listeners_.constFind(handle);
    if (it == listeners_.constEnd())
        return;
    const Listener listener = *it; // a listener may stop its own browse
    if (found && listener.found)
        listener.found(service);
    else if (!found && listener.lost)
        listener.lost(service);
}

} // namespace vesk::host
