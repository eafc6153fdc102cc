#pragma once

#include "common/clock.h"

#include <QPointer>

#include <vector>

namespace vesk::test {

class ManualScheduler;

class ManualTimer final : public Timer {
public:
    explicit ManualTimer(ManualScheduler& scheduler) : scheduler_(scheduler) {}
    void start(int intervalMs) override;
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    void setSingleShot(bool singleShot) override { singleShot_ = singleShot; }
    int interval() const override { return interval_; }

private:
    friend class ManualScheduler;
    ManualScheduler& scheduler_;
    bool active_ = false;
    bool singleShot_ = false;
    int interval_ = 0;
    std::int64_t dueMs_ = 0;
    std::uint64_t order_ = 0;
};

// Time that moves only when a test says so. While it exists it is the program's current scheduler;
// advance() fires every timer that falls due, in time order, and lets posted events run in between.
class ManualScheduler final : public Scheduler {
public:
    ManualScheduler();
    ~ManualScheduler() override;

    std::int64_t nowMs() const override { return now_; }
    std::unique_ptr<Timer> createTimer() override;

    void advance(std::int64_t ms);

private:
    friend class ManualTimer;
    std::int64_t now_ = 0;
    std::uint64_t nextOrder_ = 0;
    std::vector<QPointer<ManualTimer>> timers_;
};

} // namespace vesk::test
