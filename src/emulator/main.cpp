// vesk_device_emulator: a virtual Vesk Scope on the network. Prints where it listens, serves
// until SIGINT or SIGTERM, then stops cleanly.

#include "emulator.h"
#include "emulator_options.h"

#include <QCoreApplication>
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

void printLine(std::FILE* stream, const QString& line) {
    std::fprintf(stream, "vesk_device_emulator: %s\n", line.toLocal8Bit().constData());
    std::fflush(stream);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vesk_device_emulator"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VESK_PROJECT_VERSION));

    const auto commandLine = vesk::emulator::parseCommandLine(QCoreApplication::arguments(),
                                                              QStringLiteral(VESK_PROJECT_VERSION));
    if (!commandLine.options) {
        if (commandLine.exitCode == 0) {
            std::fputs(commandLine.text.toLocal8Bit().constData(), stdout);
            if (!commandLine.text.endsWith(QLatin1Char('\n')))
                std::fputs("\n", stdout);
        } else {
            printLine(stderr, commandLine.text + QStringLiteral(" (see --help)"));
        }
        return commandLine.exitCode;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        printLine(stderr, QStringLiteral("cannot set up signal handling"));
        return 1;
    }
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A client that goes away while an answer is written must not end the emulator.
    std::signal(SIGPIPE, SIG_IGN);

    vesk::emulator::Emulator emulator(*commandLine.options);
    emulator.onMessage = [](const QString& line) { printLine(stdout, line); };
    QString error;
    if (!emulator.start(&error)) {
        printLine(stderr, error);
        return 1;
    }
    const int result = QCoreApplication::exec();
    const auto answered = emulator.server().requestsAnswered();
    emulator.stop();
    printLine(stdout, QStringLiteral("stopped after %1 requests").arg(answered));
    return result;
}
