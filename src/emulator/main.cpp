// vesk_device_emulator: a virtual Vesk Scope on the network. Prints where it listens, serves
// until SIGINT or SIGTERM, then stops cleanly.

#include "emulator.h"
#include "emulator_options.h"

#include "common/stop_signals.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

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

    // A client that goes away while an answer is written must not end the emulator.
    vesk::StopSignals stopSignals;
    if (!stopSignals.ok()) {
        printLine(stderr, QStringLiteral("cannot set up signal handling"));
        return 1;
    }
    QObject::connect(&stopSignals, &vesk::StopSignals::received, &app, &QCoreApplication::quit);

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
