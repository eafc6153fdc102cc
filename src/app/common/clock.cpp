#include "common/clock.h"

#include "common/latch.h"

#include <QElapsedTimer>
#include <QTimer>

#include <QCoro/QCoroSignal>

namespace vesk {

namespace {

class RealTimer final : public Timer {
public:
    RealTimer() {
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &Timer::timeout);
    }
    void start(int intervalMs) override { timer_.start(intervalMs); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    void setSingleShot(bool singleShot) override { timer_.setSingleShot(singleShot); }
    int interval() const override { return timer_.interval(); }

private:
    QTimer timer_;
};

class RealScheduler final : public Scheduler {
public:
    RealScheduler() { clock_.start(); }
    std::int64_t nowMs() const override { return clock_.elapsed(); }
    std::unique_ptr<Timer> createTimer() override { return std::make_unique<RealTimer>(); }

private:
    QElapsedTimer clock_;
};

Scheduler* installed = nullptr;

} // namespace

QCoro::Task<> Scheduler::delay(int ms, QObject* context) {
    auto timer = createTimer();
    Latch done;
    QObject::connect(timer.get(), &Timer::timeout, &done, &Latch::fire);
    if (context)
        QObject::connect(context, &QObject::destroyed, &done, &Latch::fire);
    timer->setSingleShot(true);
    timer->start(ms);
    co_await done.wait();
}

Scheduler& Scheduler::real() {
    static RealScheduler scheduler;
    return scheduler;
}

Scheduler& Scheduler::current() {
    return installed ? *installed : real();
}

void Scheduler::setCurrent(Scheduler* scheduler) {
    installed = scheduler;
}

} // namespace vesk
