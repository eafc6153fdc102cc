#include "stall_monitor.h"

#include <cstdio>

namespace vesk::host {

StallMonitor::StallMonitor(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &StallMonitor::tick);
    sinceTick_.start();
    sinceReport_.start();
    timer_.start(tickMs);
}

void StallMonitor::tick() {
    const qint64 late = sinceTick_.restart() - tickMs;
    worstMs_ = std::max(worstMs_, late);
    if (sinceReport_.elapsed() >= reportMs) {
        std::fprintf(stderr, "[stall] largest event-loop delay %lld ms\n",
                     static_cast<long long>(worstMs_));
        std::fflush(stderr);
        worstMs_ = 0;
        sinceReport_.restart();
    }
}

} // namespace vesk::host
