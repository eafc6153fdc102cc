// scpi: remote control of the device over a bench-instrument command set, until interrupted.

#include "commands.h"

#include "common/latch.h"
#include "remote/scpi_program.h"

#include <QCommandLineOption>

#include <cstdio>

namespace vesk::cli {

namespace {

QCoro::Task<int> runScpi(Session& session, const QCommandLineParser& parser) {
    // What the server says (where it listens, a client it closed) goes to stderr whatever the
    // terminal: a script that starts it waits for the line with the port.
    const auto say = [](const QString& line) {
        std::fprintf(stderr, "vesk_cli scpi: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    };
    scpi::ScpiService service(session.device(), parser.value(QStringLiteral("listen")), say);
    if (service.failure() == exitUsage)
        throw UsageError(QStringLiteral("--listen takes HOST:PORT"));
    if (service.failure() != 0)
        co_return exitDeviceFailed;
    session.endsCleanly = true;
    if (!session.interrupted()) {
        Latch interrupted;
        QObject::connect(&session, &Session::interruptRequested, &interrupted, &Latch::fire);
        co_await interrupted.wait();
    }
    // A sweep a client started gives the device its settings back first; a second Ctrl+C ends
    // the program without waiting.
    auto finishing = service.finish();
    co_await std::move(finishing);
    say(QStringLiteral("stopped"));
    co_return exitDone;
}

} // namespace

Command scpiCommand() {
    return {QStringLiteral("scpi"), QStringLiteral("[--listen HOST:PORT]"),
            QStringLiteral("remote control over TCP in a bench instrument's command set (SCPI)\n"
                           "One command a line, several clients at once, until interrupted\n"
                           "(Ctrl+C). It listens on %1, for this computer only, unless told\n"
                           "another address; PyVISA reaches it as TCPIP::HOST::PORT::SOCKET.")
                .arg(QString::fromLatin1(scpi::defaultListen)),
            [] {
                return QList<QCommandLineOption>{
                    {QStringLiteral("listen"),
                     QStringLiteral("where to listen (default %1)")
                         .arg(QString::fromLatin1(scpi::defaultListen)),
                     QStringLiteral("HOST:PORT")}};
            },
            runScpi};
}

} // namespace vesk::cli
