#pragma once

// Ctrl+C (SIGINT) and SIGTERM for the programs without a window: a signal handler may do almost
// nothing, so it writes a byte to a pipe and the event loop hears it as a signal of this object.
// While it lives, a peer that goes away (SIGPIPE) ends a write, not the program. The former
// handlers come back when it goes.

#include <QObject>

#include <csignal>
#include <memory>

class QSocketNotifier;

namespace vesk {

class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    // False when the pipe could not be made: then no signal is caught.
    bool ok() const { return notifier_ != nullptr; }

signals:
    // One SIGINT or SIGTERM arrived.
    void received();

private:
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction formerInt_ = {}, formerTerm_ = {};
    void (*formerPipe_)(int) = SIG_DFL;
};

} // namespace vesk
