#include "remote/scpi_program.h"

#include "common/stop_signals.h"
#include "remote/scpi_instrument.h"
#include "remote/scpi_interpreter.h"
#include "remote/scpi_server.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <cstdio>
#include <utility>

namespace vesk::scpi {

namespace {

void say(const QString& line) {
    std::fprintf(stderr, "vesk_cli scpi: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

struct Endpoint {
    QHostAddress address;
    quint16 port = defaultPort;
};

std::optional<Endpoint> readListen(const QString& listen) {
    const QString text = listen.isEmpty() ? QString::fromLatin1(defaultListen) : listen;
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    Endpoint endpoint;
    if (!ok || port > 65535 || !endpoint.address.setAddress(host))
        return std::nullopt;
    endpoint.port = static_cast<quint16>(port);
    return endpoint;
}

} // namespace

ScpiService::ScpiService(std::shared_ptr<Device> device, const QString& listen,
                         std::function<void(const QString&)> say) {
    const auto endpoint = readListen(listen);
    if (!endpoint) {
        say(QStringLiteral("--listen takes a numeric address and a port, HOST:PORT, not \"%1\"")
                .arg(listen));
        failure_ = 2;
        return;
    }
    instrument_ = std::make_unique<Instrument>(std::move(device), say);
    interpreter_ =
        std::make_unique<Interpreter>(*instrument_, QCoreApplication::applicationVersion());
    server_ = std::make_unique<Server>(*interpreter_, say);
    Server& server = *server_;
    if (!server.listen(endpoint->address, endpoint->port)) {
        say(QStringLiteral("cannot listen on %1 port %2: %3")
                .arg(endpoint->address.toString())
                .arg(endpoint->port)
                .arg(server.errorString()));
        failure_ = 1;
        return;
    }
    QString where = server.address().toString();
    if (server.address().protocol() == QAbstractSocket::IPv6Protocol)
        where = QLatin1Char('[') + where + QLatin1Char(']');
    where += QLatin1Char(':') + QString::number(server.port());
    // Whoever reaches the port drives the instrument: off this computer only when asked for.
    say(server.address().isLoopback()
            ? QStringLiteral("listening on %1").arg(where)
            : QStringLiteral("listening on %1, open to the network: anyone who reaches it drives "
                             "the instrument")
                  .arg(where));
}

ScpiService::~ScpiService() = default;

QCoro::Task<> ScpiService::finish() {
    if (!instrument_ || !instrument_->sweeping())
        co_return;
    instrument_->stopSweep();
    auto ending = instrument_->sweepEnded();
    co_await std::move(ending);
}

int runScpiServer(std::shared_ptr<Device> device, const QString& listen) {
    ScpiService service(std::move(device), listen, say);
    if (service.failure() != 0)
        return service.failure();

    // A client that goes away while its answer is written must not end the server.
    StopSignals stopSignals;
    if (!stopSignals.ok()) {
        say(QStringLiteral("cannot set up signal handling"));
        return 1;
    }
    // The first signal ends a running sweep, which puts the device's settings back; a second one
    // does not wait for that.
    bool finishing = false;
    QObject::connect(&stopSignals, &StopSignals::received, &stopSignals, [&service, &finishing] {
        if (std::exchange(finishing, true)) {
            QCoreApplication::quit();
            return;
        }
        service.finish().then([] { QCoreApplication::quit(); });
    });
    QCoreApplication::exec();
    say(QStringLiteral("stopped"));
    return 0;
}

} // namespace vesk::scpi
