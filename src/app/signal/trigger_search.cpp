#include "signal/trigger_search.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {
int nearest(double x) {
    return static_cast<int>(std::round(x));
}
} // namespace

int findTriggerPoint(std::span<const float> samples, double levelCounts, double triggerPosition,
                     bool risingEdge) {
    const int n = static_cast<int>(samples.size());
    if (n < 2)
        return -1;
    // A crossing before the trigger position is never found. Comparisons with NaN are false.
    for (int i = std::clamp(nearest(triggerPosition), 1, 511); i < n - 1; ++i) {
        const double a = samples[static_cast<std::size_t>(i - 1)];
        const double b = samples[static_cast<std::size_t>(i)];
        if (risingEdge ? (a < levelCounts && b >= levelCounts)
                       : (a >= levelCounts && b < levelCounts))
            return i;
    }
    return -1;
}

int windowStart(int triggerAt, double triggerPosition) {
    int s = (triggerAt >= 0 ? triggerAt : untriggeredWindowStart) - nearest(triggerPosition);
    if (s < 0)
        s = 0;
    if (s + windowLength > frameLength)
        s = frameLength - windowLength;
    return s;
}

} // namespace vesk
