/*
 * Checks the hand-advanced clock that other tests rely on. While a ManualScheduler exists,
 * Scheduler::current() hands out timers and delays that move only with advance().
 */
#include "common/clock.h"

#include "manual_clock.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ManualScheduler, FiresTimersInTimeOrderOnlyWhenAdvanced) {
    test::ManualScheduler clock;
    QStringList fired;
    auto slow = Scheduler::current().createTimer();
    auto fast = Scheduler::current().createTimer();
    QObject::connect(slow.get(), &Timer::timeout,
                     [&] { fired << QString("slow@%1").arg(clock.nowMs()); });
    QObject::connect(fast.get(), &Timer::timeout,
                     [&] { fired << QString("fast@%1").arg(clock.nowMs()); });
    slow->setSingleShot(true);
    slow->start(250);
    fast->start(100);
    clock.advance(99);
    EXPECT_TRUE(fired.isEmpty());
    // The jump from 99 to 300 ms passes four due times. Each callback must read its own due time
    // from nowMs(), not the end of the jump, and the single shot at 250 must fall between the
    // repeats at 200 and 300.
    clock.advance(201);
    EXPECT_EQ(fired, QStringList({"fast@100", "fast@200", "slow@250", "fast@300"}));
    EXPECT_FALSE(slow->isActive());
    fast.reset(); // a destroyed timer is forgotten
    clock.advance(1000);
    EXPECT_EQ(fired.size(), 4);
}

TEST(ManualScheduler, DelayResumesACoroutineAfterItsTime) {
    test::ManualScheduler clock;
    bool done = false;
    auto flow = [&]() -> QCoro::Task<> {
        co_await Scheduler::current().delay(300, nullptr);
        done = true;
    };
    auto task = flow();
    clock.advance(299);
    EXPECT_FALSE(done);
    clock.advance(1);
    EXPECT_TRUE(done);

    // A delay whose owner goes away ends at once instead of staying suspended.
    auto owner = std::make_unique<QObject>();
    bool resumed = false;
    auto owned = [&]() -> QCoro::Task<> {
        co_await Scheduler::current().delay(300, owner.get());
        resumed = true;
    };
    auto ownedTask = owned();
    // The clock has not moved since this delay began, so only the owner's destruction can end the
    // wait.
    owner.reset();
    QCoreApplication::processEvents(); // resumption is delivered through the event loop
    EXPECT_TRUE(resumed);
}

} // namespace
} // namespace vesk
