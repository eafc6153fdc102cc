#pragma once

// The command-line program's frame: the global options, the table of commands, what every command
// gets to work with (the device, the output, the user's terminal) and the exit codes.

#include "device/device.h"
#include "shell/screen_context.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vesk::cli {

enum ExitCode { exitDone = 0, exitDeviceFailed = 1, exitUsage = 2 };

// A command line that cannot be carried out as given, a value outside its range included: the
// message and the command's usage line, exit status 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The device failed or answered something the program cannot use: one line, exit status 1.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class Session;

struct Command {
    QString name;
    QString synopsis;    // the options after the name, as the usage line shows them
    QString description; // a few lines for --help
    std::function<QList<QCommandLineOption>()> options;
    std::function<QCoro::Task<int>(Session& session, const QCommandLineParser& options)> run;
    bool needsDevice = true;
};

// Every command, in the order --help lists them. Adding one is one entry here.
const std::vector<Command>& commands();

// What a running command works with.
class Session : public QObject {
    Q_OBJECT
public:
    Session(QString deviceAddress, bool json, bool quiet, Presenter& presenter,
            Navigator& navigator);
    ~Session() override;

    const Command* command = nullptr;
    // The command ends cleanly when interrupted (it listens to interruptRequested()).
    bool endsCleanly = false;

    bool json() const { return json_; }
    // The device of --device (or VESK_DEVICE); a missing or unusable address is a usage error.
    std::shared_ptr<Device> device();
    QString address() const { return address_; }
    ScreenContext context() const { return {presenter_, navigator_}; }
    Presenter& presenter() const { return presenter_; }

    // Progress for a person watching: only on a terminal, and never with --quiet.
    void progress(const QString& line) const;
    // A warning that is no progress (a device that stopped answering): always said.
    void warn(const QString& line) const;
    // Text on standard output, as it is.
    void print(const QByteArray& bytes) const;

    // The user pressed Ctrl+C (or the program was told to stop): a command that ends cleanly
    // listens here; without a listener the program ends at once.
    bool interrupted() const { return interrupted_; }
    void interrupt();
    // The device's failure as the one line the program ends with.
    [[noreturn]] void fail(const DeviceFailure& failure) const;

signals:
    void interruptRequested();

private:
    QString address_;
    bool json_;
    bool quiet_;
    Presenter& presenter_;
    Navigator& navigator_;
    DeviceDirectory directory_;
    std::shared_ptr<Device> device_;
    bool interrupted_ = false;
};

// Runs the program with these arguments (the program's name first) and answers its exit status.
// `session` receives the session once it is made, so that a signal can reach it.
QCoro::Task<int> run(QStringList arguments, std::function<void(Session*)> sessionMade);

// Option values: each throws UsageError naming the option when the value does not read.
double doubleOption(const QCommandLineParser& parser, const QString& name);
int positiveIntOption(const QCommandLineParser& parser, const QString& name);
// Seconds given as "5", "0.2", "90s", "15m" or "10h".
double secondsOption(const QCommandLineParser& parser, const QString& name);

// Writes the bytes to the file of --output, or to standard output for "-" (or no --output).
void writeOutput(const Session& session, const QString& output, const QByteArray& bytes);

} // namespace vesk::cli
