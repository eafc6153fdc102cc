#pragma once

// `vesk_cli scpi`: the remote-control server for a device, until the program is interrupted.

#include "device/device.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vesk::scpi {

// Where the server listens unless told otherwise: this computer only, on the port bench
// instruments use.
inline constexpr const char* defaultListen = "127.0.0.1:5025";
inline constexpr quint16 defaultPort = 5025;

class Instrument;
class Interpreter;
class Server;

// Remote control of a device, listening for clients while it lives. What it has to say (where it
// listens, why it cannot) goes to `say`, one line at a time.
class ScpiService {
public:
    ScpiService(std::shared_ptr<Device> device, const QString& listen,
                std::function<void(const QString&)> say);
    ~ScpiService();
    ScpiService(const ScpiService&) = delete;
    ScpiService& operator=(const ScpiService&) = delete;

    // 0 while it listens; 1 when it cannot listen, 2 for a listen address it cannot read.
    int failure() const { return failure_; }

    // Done once remote control can end without leaving the device in a sweep's settings: a sweep
    // that runs is stopped and has put the generator, the time base, the gains and the channel
    // selection back, as when a client aborts it.
    QCoro::Task<> finish();

private:
    std::unique_ptr<Instrument> instrument_;
    std::unique_ptr<Interpreter> interpreter_;
    std::unique_ptr<Server> server_;
    int failure_ = 0;
};

// Serves remote control for the device on `listen` ("HOST:PORT", "[IPv6]:PORT", or empty for the
// default; port 0 picks a free one) until SIGINT or SIGTERM, and says on stderr where it listens.
// Runs the application's event loop (a QCoreApplication must exist). Exit status 0 when
// interrupted, 1 when it cannot listen, 2 for a listen address it cannot read.
int runScpiServer(std::shared_ptr<Device> device, const QString& listen);

} // namespace vesk::scpi
