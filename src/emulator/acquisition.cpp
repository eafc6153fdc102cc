#include "acquisition.h"

#include <algorithm>

namespace vesk::emulator {

void Acquisition::restart(std::int64_t nowMs) {
    startMs_ = nowMs;
    served_ = 0;
}

int Acquisition::waitMs(std::int64_t nowMs, int intervalMs) const {
    if (!startMs_)
        return 0;
    const std::int64_t ready = *startMs_ + intervalMs;
    return nowMs >= ready ? 0 : static_cast<int>(ready - nowMs);
}

bool Acquisition::takeNewFrame(std::int64_t nowMs, int intervalMs) {
    // A device acquires from the moment it is on: at the first request a frame is there.
    if (!startMs_)
        startMs_ = nowMs - intervalMs;
    const std::int64_t taken = std::max<std::int64_t>(1, (nowMs - *startMs_) / intervalMs);
    if (taken <= served_)
        return false;
    served_ = taken;
    return true;
}

} // namespace vesk::emulator
