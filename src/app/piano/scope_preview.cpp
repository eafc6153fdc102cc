#include "piano/scope_preview.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// round(position) as an index, safe for any stored value.
long long roundedPosition(double position) {
    if (!std::isfinite(position))
        return 0;
    return static_cast<long long>(std::round(std::clamp(position, -1e9, 1e9)));
}

} // namespace

int findTriggerPoint(std::span<const float> s, const PreviewTrigger& trigger) {
    const long long n = static_cast<long long>(s.size());
    if (n == 0)
        return -1;
    const long long start = std::clamp(roundedPosition(trigger.position), 0LL, n - 1);
    const double level = trigger.level;
    for (long long i = start; i + 1 < n; ++i) {
        const bool crosses = trigger.rising ? s[i] < level && s[i + 1] >= level
                                            : s[i] >= level && s[i + 1] < level;
        if (crosses)
            return static_cast<int>(i);
    }
    return -1;
}

std::span<const float> sliceForDisplay(std::span<const float> samples, int t,
                                       const PreviewTrigger& trigger) {
    const long long n = static_cast<long long>(samples.size());
    const long long w = std::min<long long>(previewWindow, n);
    long long start = t == -1 ? 128 : std::max(t - roundedPosition(trigger.position), 0LL);
    if (start + w > n)
        start = n - w;
    if (start < 0)
        start = 0;
    const long long end = std::min(start + w, n);
    return samples.subspan(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

} // namespace vesk
