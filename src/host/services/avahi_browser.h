#pragma once

#include "platform/services.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <vector>

struct AvahiClient;
struct AvahiThreadedPoll;

namespace vesk::host {

// DNS-SD browsing through the system's avahi-daemon. Avahi runs its own poll thread; every result
// is posted to the UI thread, where results of browses that were stopped meanwhile are dropped.
class AvahiServiceBrowser final : public QObject, public platform::ServiceBrowser {
    Q_OBJECT
public:
    AvahiServiceBrowser();
    ~AvahiServiceBrowser() override;

    StartResult start(const QString& serviceType, Listener listener) override;
    void stop(int handle) override;

    struct Browse;
    // Runs on the UI thread with one result of the browse with this handle.
    void deliver(int handle, bool found, const platform::DiscoveredService& service);

private:
    QString ensureClient();

    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    QHash<int, Listener> listeners_;
    // Browses live until the browser goes: the poll thread may still hold one after stop().
    std::vector<std::unique_ptr<Browse>> browses_;
    int nextHandle_ = 1;
};

} // namespace vesk::host
