// vesk_cli: the instrument from the command line. Runs one command on a QCoreApplication and ends
// with its exit status; Ctrl+C (SIGINT) or SIGTERM reaches the running command through the event
// loop, so that a long log ends with its last row written and the device's settings put back.

#include "cli.h"
#include "terminal_presenter.h"

#include "platform/services.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Nothing else is safe in a signal handler; the event loop reads the pipe.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vesk_cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VESK_PROJECT_VERSION));
    vesk::platform::Registry::instance().setPreferences(
        std::make_unique<vesk::cli::RunPreferences>());

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        std::fputs("vesk_cli: cannot set up signal handling\n", stderr);
        return vesk::cli::exitDeviceFailed;
    }
    QPointer<vesk::cli::Session> session;
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&session] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        // A command that ends cleanly listens; a second signal, or a command that does not
        // listen, ends the program at once.
        if (session && session->endsCleanly && !session->interrupted()) {
            session->interrupt();
            return;
        }
        QCoreApplication::exit(130);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A reader of the output that goes away (a pipe into head) ends the writes, not the program
    // in the middle of putting the device's settings back.
    std::signal(SIGPIPE, SIG_IGN);

    int code = vesk::cli::exitDone;
    auto running = vesk::cli::run(QCoreApplication::arguments(),
                                  [&session](vesk::cli::Session* s) { session = s; });
    running.then([&code](int result) {
        code = result;
        QCoreApplication::exit(result);
    });
    const int loopCode = running.isReady() ? code : QCoreApplication::exec();
    // The process's network manager goes while the event loop can still finish its helpers.
    for (auto* manager : app.findChildren<QNetworkAccessManager*>())
        delete manager;
    QCoreApplication::processEvents();
    return loopCode;
}
