#pragma once

// The time seam: every timer and every reading of "now" in the logic goes through a Scheduler, so
// that tests can advance time by hand instead of waiting for it.

#include <QObject>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>

namespace vesk {

class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // (Re)starts the timer; a running timer starts counting again from now.
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    virtual int interval() const = 0;

signals:
    void timeout();
};

class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Milliseconds on a monotonic clock.
    virtual std::int64_t nowMs() const = 0;
    virtual std::unique_ptr<Timer> createTimer() = 0;

    // Suspends the calling coroutine for the given time without blocking the thread. When the
    // context object goes away first, the coroutine resumes at once, so that its guard ends it
    // instead of leaving it suspended for ever.
    QCoro::Task<> delay(int ms, QObject* context);

    // The real clock, used by the program; tests substitute their own with setDefault.
    static Scheduler& real();
    static Scheduler& current();
    // Installs a scheduler for code that uses current(); nullptr restores the real one.
    static void setCurrent(Scheduler* scheduler);
};

} // namespace vesk
