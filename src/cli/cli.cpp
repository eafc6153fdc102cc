#include "cli.h"

#include "terminal_presenter.h"

#include "common/debug_log.h"
#include "common/save_file.h"
#include "device/device_address.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace vesk::cli {

namespace {

const QString programName = QStringLiteral("vesk_cli");
const QString globalSynopsis = QStringLiteral("[--device ADDRESS] [--json] [--quiet]");

void writeTo(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

QList<QCommandLineOption> globalOptions() {
    return {
        {QStringLiteral("device"),
         QStringLiteral("the device: \"demo\", a host name or IPv4 address, optionally "
                        "\":port\" (default: $VESK_DEVICE)"),
         QStringLiteral("ADDRESS")},
        {QStringLiteral("json"), QStringLiteral("answer in JSON")},
        {QStringLiteral("quiet"), QStringLiteral("no progress on standard error")},
        {QStringLiteral("verbose"), QStringLiteral("the program's debug log on standard error")},
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("this help")},
        {QStringLiteral("version"), QStringLiteral("the program's version")},
    };
}

QString optionTable(const QList<QCommandLineOption>& options) {
    QStringList left;
    for (const QCommandLineOption& option : options) {
        QStringList names;
        for (const QString& name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString text = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            text += QLatin1Char(' ') + option.valueName();
        left << text;
    }
    qsizetype width = 0;
    for (const QString& text : left)
        width = std::max(width, text.size());
    QString table;
    for (qsizetype i = 0; i < options.size(); ++i)
        table += QStringLiteral("  ") + left[i].leftJustified(width + 2) +
                 options[i].description() + QLatin1Char('\n');
    return table;
}

QString usageLine(const Command* command) {
    if (!command)
        return QStringLiteral("usage: %1 %2 COMMAND [options]").arg(programName, globalSynopsis);
    return QStringLiteral("usage: %1 %2 %3 %4")
        .arg(programName, globalSynopsis, command->name, command->synopsis)
        .trimmed();
}

QString programHelp() {
    QString text = usageLine(nullptr) + QStringLiteral("\n\n") +
                   QStringLiteral("The Vesk Scope's oscilloscope, signal generator and multimeter "
                                  "without a window.\n\nCommands:\n");
    qsizetype width = 0;
    for (const Command& command : commands())
        width = std::max(width, command.name.size());
    for (const Command& command : commands())
        text += QStringLiteral("  ") + command.name.leftJustified(width + 2) +
                command.description.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n');
    text += QStringLiteral("\nOptions:\n") + optionTable(globalOptions()) +
            QStringLiteral("\n\"%1 COMMAND --help\" tells a command's options. Exit status: 0 "
                           "done, 1 the device failed, 2 a usage error.\n")
                .arg(programName);
    return text;
}

QString commandHelp(const Command& command) {
    QString text =
        usageLine(&command) + QStringLiteral("\n\n") + command.description + QStringLiteral("\n");
    const auto options = command.options();
    if (!options.isEmpty())
        text += QStringLiteral("\nOptions:\n") + optionTable(options);
    return text;
}

const Command* findCommand(const QString& name) {
    for (const Command& command : commands())
        if (command.name == name)
            return &command;
    return nullptr;
}

} // namespace

Session::Session(QString deviceAddress, bool json, bool quiet, Presenter& presenter,
                 Navigator& navigator)
    : address_(std::move(deviceAddress)), json_(json), quiet_(quiet), presenter_(presenter),
      navigator_(navigator) {}

Session::~Session() = default;

std::shared_ptr<Device> Session::device() {
    if (device_)
        return device_;
    if (address_.isEmpty())
        throw UsageError(QStringLiteral("no device: give --device ADDRESS or set VESK_DEVICE"));
    if (address_ != demoDeviceAddress() && !isValidDeviceAddress(address_))
        throw UsageError(QStringLiteral("--device: not a host name or address with an optional "
                                        "port: '%1'")
                             .arg(addressForDisplay(address_)));
    device_ = directory_.deviceFor(address_);
    return device_;
}

void Session::progress(const QString& line) const {
    if (!quiet_ && ::isatty(STDERR_FILENO))
        writeTo(stderr, programName + QStringLiteral(": ") + line + QLatin1Char('\n'));
}

void Session::warn(const QString& line) const {
    writeTo(stderr, programName + QStringLiteral(": ") + line + QLatin1Char('\n'));
}

void Session::print(const QByteArray& bytes) const {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void Session::interrupt() {
    interrupted_ = true;
    emit interruptRequested();
}

void Session::fail(const DeviceFailure& failure) const {
    throw Failure(addressForDisplay(address_) + QStringLiteral(": ") + failure.plainReason());
}

double doubleOption(const QCommandLineParser& parser, const QString& name) {
    bool ok = false;
    const double value = parser.value(name).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw UsageError(
            QStringLiteral("--%1 takes a number, not '%2'").arg(name, parser.value(name)));
    return value;
}

int positiveIntOption(const QCommandLineParser& parser, const QString& name) {
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 1)
        throw UsageError(QStringLiteral("--%1 takes a whole number from 1 on, not '%2'")
                             .arg(name, parser.value(name)));
    return value;
}

double secondsOption(const QCommandLineParser& parser, const QString& name) {
    static const QRegularExpression form(QStringLiteral("^([0-9]*\\.?[0-9]+)\\s*(s|m|min|h)?$"));
    const QString text = parser.value(name).trimmed();
    const auto match = form.match(text);
    if (!match.hasMatch())
        throw UsageError(QStringLiteral("--%1 takes seconds (\"5\", \"0.5\") or a time such as "
                                        "\"15m\" or \"10h\", not '%2'")
                             .arg(name, text));
    const double number = match.captured(1).toDouble();
    const QString unit = match.captured(2);
    const double factor = unit == QLatin1String("h")                                   ? 3600
                          : unit == QLatin1String("m") || unit == QLatin1String("min") ? 60
                                                                                       : 1;
    return number * factor;
}

void writeOutput(const Session& session, const QString& output, const QByteArray& bytes) {
    if (output.isEmpty() || output == QLatin1String("-")) {
        session.print(bytes);
        return;
    }
    if (const auto error = writeFileAtomically(output, bytes))
        throw Failure(QStringLiteral("cannot write %1: %2").arg(output, *error));
}

QCoro::Task<int> run(QStringList arguments, std::function<void(Session*)> sessionMade) {
    const Command* command = nullptr;
    try {
        QCommandLineParser global;
        global.setOptionsAfterPositionalArgumentsMode(
            QCommandLineParser::ParseAsPositionalArguments);
        global.addOptions(globalOptions());
        if (!global.parse(arguments))
            throw UsageError(global.errorText());
        if (global.isSet(QStringLiteral("version"))) {
            writeTo(stdout, programName + QLatin1Char(' ') + QStringLiteral(VESK_PROJECT_VERSION) +
                                QLatin1Char('\n'));
            co_return exitDone;
        }
        const QStringList rest = global.positionalArguments();
        if (rest.isEmpty()) {
            if (global.isSet(QStringLiteral("help"))) {
                writeTo(stdout, programHelp());
                co_return exitDone;
            }
            throw UsageError(QStringLiteral("no command given"));
        }
        command = findCommand(rest.first());
        if (!command)
            throw UsageError(QStringLiteral("unknown command '%1'").arg(rest.first()));

        // The global options may also follow the command's name.
        QCommandLineParser parser;
        parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
        parser.addOptions(globalOptions());
        parser.addOptions(command->options());
        if (!parser.parse(QStringList{arguments.first()} + rest.mid(1)))
            throw UsageError(parser.errorText());
        auto either = [&](const QString& name) { return global.isSet(name) || parser.isSet(name); };
        if (either(QStringLiteral("help"))) {
            writeTo(stdout, commandHelp(*command));
            co_return exitDone;
        }
        if (!either(QStringLiteral("verbose")))
            setDebugLogSink([](const QString&) {});
        QString address = qEnvironmentVariable("VESK_DEVICE");
        if (parser.isSet(QStringLiteral("device")))
            address = parser.value(QStringLiteral("device"));
        else if (global.isSet(QStringLiteral("device")))
            address = global.value(QStringLiteral("device"));

        TerminalPresenter presenter;
        NoNavigator navigator;
        Session session(address.trimmed(), either(QStringLiteral("json")),
                        either(QStringLiteral("quiet")), presenter, navigator);
        session.command = command;
        if (command->needsDevice)
            session.device(); // an unusable address is a usage error before anything is sent
        sessionMade(&session);
        auto running = command->run(session, parser);
        const int code = co_await std::move(running);
        sessionMade(nullptr);
        co_return code;
    } catch (const UsageError& error) {
        sessionMade(nullptr);
        writeTo(stderr, programName + QStringLiteral(": ") + QString::fromStdString(error.what()) +
                            QLatin1Char('\n') + usageLine(command) + QLatin1Char('\n'));
        co_return exitUsage;
    } catch (const Failure& failure) {
        sessionMade(nullptr);
        writeTo(stderr, programName + QStringLiteral(": ") +
                            QString::fromStdString(failure.what()) + QLatin1Char('\n'));
        co_return exitDeviceFailed;
    }
}

} // namespace vesk::cli
