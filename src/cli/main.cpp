// vesk_cli: the instrument from the command line. Runs one command on a QCoreApplication and ends
// with its exit status; Ctrl+C (SIGINT) or SIGTERM reaches the running command through the event
// loop, so that a long log ends with its last row written and the device's settings put back.

#include "cli.h"
#include "terminal_presenter.h"

#include "common/stop_signals.h"
#include "platform/services.h"
#include "services/desktop_directories.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vesk_cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VESK_PROJECT_VERSION));
    vesk::platform::Registry::instance().setPreferences(
        std::make_unique<vesk::cli::RunPreferences>());
    // The window's data folder: a calibration kept there by either program serves both.
    vesk::platform::Registry::instance().setDirectories(
        std::make_unique<vesk::host::DesktopDirectories>());

    // A reader of the output that goes away (a pipe into head) ends the writes, not the program
    // in the middle of putting the device's settings back.
    vesk::StopSignals stopSignals;
    if (!stopSignals.ok()) {
        std::fputs("vesk_cli: cannot set up signal handling\n", stderr);
        return vesk::cli::exitDeviceFailed;
    }
    QPointer<vesk::cli::Session> session;
    QObject::connect(&stopSignals, &vesk::StopSignals::received, &app, [&session] {
        // A command that ends cleanly listens; a second signal, or a command that does not
        // listen, ends the program at once.
        if (session && session->endsCleanly && !session->interrupted()) {
            session->interrupt();
            return;
        }
        QCoreApplication::exit(130);
    });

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
