#include "startup_trace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace vesk::host {

namespace {

// The start-up is watched from the outside: the application's events tell when each step of the
// first screen happens, so that nothing in the program has to report to the trace.
class StartupTrace : public QObject {
public:
    explicit StartupTrace(std::chrono::system_clock::time_point origin) : origin_(origin) {}

    void mark(const QString& what) const {
        const std::chrono::duration<double, std::milli> since =
            std::chrono::system_clock::now() - origin_;
        std::fprintf(stderr, "[startup] %7.1f ms  %s\n", since.count(), qPrintable(what));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            // Screens are shown as they are put on the stack, after they are built; the main
            // window is shown once the whole first screen is there.
            if (widget && widget->inherits("vesk::Screen") && !seen_.contains(widget)) {
                seen_.insert(widget);
                mark(QString::fromLatin1(widget->metaObject()->className()) +
                     QStringLiteral(" built and shown"));
            } else if (qobject_cast<QMainWindow*>(widget) && !shown_) {
                shown_ = true;
                mark(QStringLiteral("main window shown"));
            }
            break;
        case QEvent::Expose:
            if (!exposed_) {
                exposed_ = true;
                mark(QStringLiteral("window mapped by the X server (first expose)"));
            }
            break;
        case QEvent::Paint:
            if (!painting_) {
                painting_ = true;
                mark(QStringLiteral("first paint begins"));
                // The whole frame is painted and flushed before the event loop runs again.
                QTimer::singleShot(0, this, [this] {
                    mark(QStringLiteral("first frame painted and flushed"));
                    QCoreApplication::instance()->removeEventFilter(this);
                    deleteLater();
                });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::chrono::system_clock::time_point origin_;
    QSet<QObject*> seen_;
    bool shown_ = false;
    bool exposed_ = false;
    bool painting_ = false;
};

StartupTrace* trace = nullptr;

void onApplicationCreated() {
    trace->mark(QStringLiteral("QApplication: connected to the window system"));
    QCoreApplication::instance()->installEventFilter(trace);
    trace->setParent(QCoreApplication::instance());
    QTimer::singleShot(0, trace, [] { trace->mark(QStringLiteral("event loop running")); });
}

} // namespace

void traceStartupIfAsked() {
    if (!qEnvironmentVariableIsSet("VESK_STARTUP_TRACE") || trace)
        return;
    bool isTime = false;
    const qint64 execNs = qEnvironmentVariable("VESK_STARTUP_TRACE").toLongLong(&isTime);
    const auto now = std::chrono::system_clock::now();
    const auto origin = isTime && execNs > 0
                            ? std::chrono::system_clock::time_point(
                                  std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                      std::chrono::nanoseconds(execNs)))
                            : now;
    trace = new StartupTrace(origin); // owned by the application once it exists
    trace->mark(QStringLiteral("main() begins (libraries loaded and initialised)"));
    qAddPreRoutine(onApplicationCreated);
}

} // namespace vesk::host
