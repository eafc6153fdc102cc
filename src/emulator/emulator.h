#pragma once

// One running emulator: the emulated device with its HTTP server, tone port, log and DNS-SD
// announcement, made from the command line's options. The program's main() and the tests run it
// the same way.

#include "announcer.h"
#include "device_server.h"
#include "emulated_device.h"
#include "emulator_options.h"
#include "faults.h"
#include "request_log.h"
#include "tone_receiver.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace vesk::emulator {

class Emulator : public QObject {
    Q_OBJECT
public:
    explicit Emulator(EmulatorOptions options, QObject* parent = nullptr);
    ~Emulator() override;

    // Opens the log, the HTTP port and the tone port, then announces. False with a one-line
    // reason when one of the ports or the log cannot be had; a missing avahi-daemon only warns.
    bool start(QString* error);
    void stop();

    // Lines for the user (where it listens, what the announcement did), as they happen.
    std::function<void(const QString&)> onMessage;

    quint16 httpPort() const { return server_ ? server_->port() : 0; }
    quint16 udpPort() const { return tones_ ? tones_->port() : 0; }
    // "127.0.0.1:port" (or the listening address): what the program is given to connect.
    QString deviceAddress() const;
    QString instanceName() const;

    EmulatedDevice& device() { return device_; }
    DeviceServer& server() { return *server_; }
    ToneReceiver& tones() { return *tones_; }

private:
    void say(const QString& line);

    EmulatorOptions options_;
    EmulatedDevice device_;
    FaultInjector faults_;
    RequestLog log_;
    std::unique_ptr<DeviceServer> server_;
    std::unique_ptr<ToneReceiver> tones_;
    std::unique_ptr<Announcer> announcer_;
};

} // namespace vesk::emulator
