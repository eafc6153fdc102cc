#pragma once

// The DNS-SD announcement through the system's avahi-daemon: one "_http._tcp" service under the
// device's instance name and port, so that the program's device list finds the emulator the way
// it finds an instrument. Avahi runs its own poll thread; what it reports comes back as text
// through the callback, on that thread.

#include <QString>

#include <functional>

struct AvahiClient;
struct AvahiEntryGroup;
struct AvahiThreadedPoll;

namespace vesk::emulator {

class Announcer {
public:
    using Report = std::function<void(const QString&)>;

    Announcer() = default;
    ~Announcer();
    Announcer(const Announcer&) = delete;
    Announcer& operator=(const Announcer&) = delete;

    // Starts announcing; false with a reason when the daemon cannot be reached. The service is
    // (re)published whenever the daemon is running; name collisions pick the next free name.
    bool start(const QString& instanceName, quint16 port, Report report, QString* error);
    void stop();

    // Called on Avahi's poll thread.
    void onClientState(AvahiClient* client, int state);
    void onGroupState(AvahiEntryGroup* group, int state);

private:
    void publish(AvahiClient* client);

    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    AvahiEntryGroup* group_ = nullptr;
    QByteArray name_;
    quint16 port_ = 0;
    Report report_;
};

// "Vesk-Scope XXXXXXXX": eight hexadecimal digits made from the serial number, the form the
// program reads a device's identity from.
QString defaultInstanceName(const QString& serialNumber);

} // namespace vesk::emulator
