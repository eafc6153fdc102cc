/*
 * Runs timers on a simulated clock. Starting one only notes a due time and a sequence number;
 * advance repeatedly picks the earliest due timer, moves the clock there and emits its timeout.
 * With a repeating 100 ms timer started at 0, advance(250) fires at 100 and 200 and ends at 250.
 */
#include "manual_clock.h"

#include <QCoreApplication>

#include <algorithm>

namespace vesk::test {

void ManualTimer::start(int intervalMs) {
    interval_ = std::max(0, intervalMs);
    dueMs_ = scheduler_.now_ + interval_;
    // Breaks ties: of two timers due at the same time, the one started first fires first.
    order_ = scheduler_.nextOrder_++;
    active_ = true;
}

ManualScheduler::ManualScheduler() {
    Scheduler::setCurrent(this);
}

ManualScheduler::~ManualScheduler() {
    Scheduler::setCurrent(nullptr);
}

std::unique_ptr<Timer> ManualScheduler::createTimer() {
    auto timer = std::make_unique<ManualTimer>(*this);
    timers_.emplace_back(timer.get());
    return timer;
}

void ManualScheduler::advance(std::int64_t ms) {
    const std::int64_t end = now_ + ms;
    QCoreApplication::processEvents();
    for (;;) {
        // Handlers may have destroyed timers in the previous round; QPointer turns those null, and
        // they must go before the loop below dereferences them.
        std::erase_if(timers_, [](const QPointer<ManualTimer>& t) { return t.isNull(); });
        ManualTimer* next = nullptr;
        for (const auto& t : timers_) {
            if (!t->active_ || t->dueMs_ > end)
                continue;
            if (!next || t->dueMs_ < next->dueMs_ ||
                (t->dueMs_ == next->dueMs_ && t->order_ < next->order_))
                next = t.data();
        }
        if (!next)
            break;
        now_ = std::max(now_, next->dueMs_);
        // State is updated before the signal, because the handler may restart, stop or delete this
        // timer; next is not touched after the emit.
        if (next->singleShot_) {
            next->active_ = false;
        } else {
            // A zero interval would fire forever within one advance; step by at least 1 ms.
            next->dueMs_ = now_ + std::max(1, next->interval_);
            next->order_ = nextOrder_++;
        }
        emit next->timeout();
        QCoreApplication::processEvents();
    }
    now_ = end;
    QCoreApplication::processEvents();
}

} // namespace vesk::test
