#pragma once

// The emulator's command line.

#include "emulated_device.h"
#include "faults.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vesk::emulator {

struct EmulatorOptions {
    QString address = QStringLiteral("127.0.0.1"); // this computer only, until asked otherwise
    int port = 8080;                               // 0: any free port
    int udpPort = 5005;
    std::optional<QString> name; // the DNS-SD instance name; made from the serial when none
    bool announce = true;
    DeviceSettings device;
    FaultPlan faults;
    std::optional<std::uint64_t> seed; // fresh faults every run when none
    int readTimeoutMs = 10000;
    QString logPath;
};

struct CommandLine {
    std::optional<EmulatorOptions> options; // none: exit at once with exitCode after the text
    QString text;                           // help, version, or the one-line error
    int exitCode = 0;
};

// Reads the arguments (the program name first). A bad one gives a one-line message and exit code 2.
CommandLine parseCommandLine(const QStringList& arguments, const QString& version);

} // namespace vesk::emulator
