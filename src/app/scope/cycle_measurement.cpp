#include "scope/cycle_measurement.h"

#include "scope/measurements.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace vesk {

namespace {

// The mid level, the hysteresis band around it, and the wider band a crossing is fitted in.
struct Levels {
    double mid, lower, upper; // a tenth of the swing between lower and upper
    double bottom, top;       // two fifths of it
};

// Where the signal crosses the mid level on its way to sample b, the first beyond the band on the
// side it goes to; in samples. It comes from a, its last sample on the other side at or after
// `from` (where it got there). A straight line is fitted through the samples from a to b and the
// ones next to them that are still within the wider band: on a slow edge that averages the noise
// of a few dozen samples instead of taking two of them, and on a fast edge it is the plain
// interpolation between a and b.
double crossingAt(std::span<const double> v, std::size_t from, std::size_t b, bool rising,
                  const Levels& l) {
    std::size_t a = b - 1;
    while (a > from && !(rising ? v[a] <= l.lower : v[a] >= l.upper))
        --a;
    const double ya = v[a], yb = v[b];
    auto before = [&](double y) {
        return rising ? y >= l.bottom && y <= l.lower : y <= l.top && y >= l.upper;
    };
    auto after = [&](double y) {
        return rising ? y >= l.upper && y <= l.top : y <= l.lower && y >= l.bottom;
    };
    std::size_t first = a, last = b;
    if (before(ya))
        while (first > 0 && before(v[first - 1]))
            --first;
    if (after(yb))
        while (last + 1 < v.size() && after(v[last + 1]))
            ++last;
    if (last - first > 1) {
        double sy = 0, sxy = 0, x = 0;
        for (std::size_t k = first; k <= last; ++k, x += 1) {
            sy += v[k];
            sxy += x * v[k];
        }
        const double n = x;
        const double sx = n * (n - 1) / 2;
        const double spread = n * (n - 1) * (2 * n - 1) / 6 * n - sx * sx;
        const double tilt = n * sxy - sx * sy; // the line's slope times spread, which is > 0
        // Noise can tilt a short line the wrong way; a and b still know the direction. Where the
        // line meets the level, in one division: it is the slowest step here.
        if (tilt * (yb - ya) > 0) {
            const double at = ((l.mid * n - sy) * spread + sx * tilt) / (n * tilt);
            return std::clamp(static_cast<double>(first) + at, static_cast<double>(a),
                              static_cast<double>(b));
        }
    }
    return static_cast<double>(a) + (l.mid - ya) / (yb - ya);
}

// The smallest and largest sample. Four running pairs instead of one: each comparison waits only
// for the one before it in its own pair, which makes this pass several times faster.
std::pair<double, double> range(std::span<const double> v) {
    double lo0 = v[0], lo1 = lo0, lo2 = lo0, lo3 = lo0;
    double hi0 = lo0, hi1 = lo0, hi2 = lo0, hi3 = lo0;
    std::size_t i = 0;
    for (; i + 4 <= v.size(); i += 4) {
        lo0 = std::min(lo0, v[i]);
        hi0 = std::max(hi0, v[i]);
        lo1 = std::min(lo1, v[i + 1]);
        hi1 = std::max(hi1, v[i + 1]);
        lo2 = std::min(lo2, v[i + 2]);
        hi2 = std::max(hi2, v[i + 2]);
        lo3 = std::min(lo3, v[i + 3]);
        hi3 = std::max(hi3, v[i + 3]);
    }
    for (; i < v.size(); ++i) {
        lo0 = std::min(lo0, v[i]);
        hi0 = std::max(hi0, v[i]);
    }
    return {std::min(std::min(lo0, lo1), std::min(lo2, lo3)),
            std::max(std::max(hi0, hi1), std::max(hi2, hi3))};
}

} // namespace

std::optional<CycleMeasurement> measureCycles(std::span<const double> v, double sampleInterval,
                                              double minSwing) {
    if (v.size() < 3 || !(sampleInterval > 0))
        return std::nullopt;
    const auto [lo, hi] = range(v);
    const double swing = hi - lo;
    if (!std::isfinite(swing) || !(swing >= minSwing) || swing <= 0)
        return std::nullopt;
    const double mid = lo + swing / 2;
    const Levels levels{mid, mid - swing / 20, mid + swing / 20, mid - swing / 5, mid + swing / 5};

    // The signal is on one side of the band until it reaches the other, at sample `edge`. A frame
    // that starts inside the band starts on the side of the mid level it is on, and one that ends
    // inside it past the mid level has crossed it: a crossing within a sample or two of either
    // end of the frame still counts, so that two whole periods are always enough.
    const std::size_t n = v.size();
    bool low = v[0] < mid;
    std::size_t edge = 0;
    int rises = 0;
    double firstRise = 0, lastRise = 0, highOfCycle = 0, highTime = 0;
    auto rise = [&](std::size_t i) {
        const double at = crossingAt(v, edge, i, true, levels);
        if (rises == 0)
            firstRise = at;
        else
            highTime += highOfCycle; // the cycle that this rise closes
        lastRise = at;
        ++rises;
    };
    for (std::size_t i = 1; i < n; edge = i++, low = !low) {
        // Most samples stay on their side: these loops only compare until the other side.
        if (low) {
            while (i < n && !(v[i] >= levels.upper))
                ++i;
            if (i == n)
                break;
            rise(i);
        } else {
            while (i < n && !(v[i] <= levels.lower))
                ++i;
            if (i == n)
                break;
            if (rises > 0)
                highOfCycle = crossingAt(v, edge, i, false, levels) - lastRise;
        }
    }
    if (low && v.back() >= mid)
        rise(n - 1);
    if (rises < 2)
        return std::nullopt;
    const double span = lastRise - firstRise;
    const double period = span / (rises - 1) * sampleInterval;
    if (!std::isfinite(period) || !(period > 0))
        return std::nullopt;
    return CycleMeasurement{period, highTime / span};
}

FrameCycles frameCycles(const ScopeState& state) {
    // Seconds per division of every time base, read from their labels once.
    static const auto perDivision = [] {
        std::array<double, timebaseLabels.size()> table{};
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = timePerDivision(static_cast<int>(i));
        return table;
    }();
    const CaptureSettings& capture = state.capture;
    const double sampleInterval =
        perDivision.at(static_cast<std::size_t>(capture.timebaseIndex)) / 10;
    auto channel = [&](int ch) -> std::optional<CycleMeasurement> {
        const std::vector<double>& counts = ch == 1 ? state.ch1Raw : state.ch2Raw;
        const ChannelCalibration& c = capture.calibration(ch);
        const int scale = capture.scaleIndex(ch);
        // Volts are counts times this, plus a constant: the crossings, periods and duty cycle of
        // the volts are those of the counts, so the counts are measured as they are, and turned
        // over for a calibration that turns them over.
        const double voltsPerCount = countsToVolts(1, c, scale) - countsToVolts(0, c, scale);
        if (voltsPerCount > 0)
            return measureCycles(counts, sampleInterval, 4);
        if (!(voltsPerCount < 0))
            return std::nullopt; // all volts alike
        std::vector<double> turned(counts.size());
        std::transform(counts.begin(), counts.end(), turned.begin(), std::negate<>());
        return measureCycles(turned, sampleInterval, 4);
    };
    return {channel(1), channel(2)};
}

} // namespace vesk
