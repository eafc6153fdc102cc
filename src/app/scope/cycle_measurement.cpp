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
    double mid, lower, upper; // at least a tenth of the swing between lower and upper
    double bottom, top;       // twice as far from the mid level, at least two fifths of the swing
};

// Where the signal crosses the mid level on its way to sample b, the first beyond the band on the
// side it goes to; in samples. It comes from a, its last sample on the other side at or after
// `from` (where it got there). A straight line is fitted through the samples from a to b and all
// of those around them up to where the signal leaves the wider band: on a slow edge that averages
// the noise of a few dozen samples instead of taking two of them, and on a fast edge it is the
// plain interpolation between a and b. A sample that noise takes back into the narrow band on the
// way still counts: ending the line there would end it early on the noisy side.
// `cut` tells whether the frame's first or last sample ended the line.
double crossingAt(std::span<const double> v, std::size_t from, std::size_t b, bool rising,
                  const Levels& l, bool& cut) {
    std::size_t a = b - 1;
    while (a > from && !(rising ? v[a] <= l.lower : v[a] >= l.upper))
        --a;
    const double ya = v[a], yb = v[b];
    // Beyond the wider band on the side the signal comes from, or goes to.
    auto below = [&](double y) { return rising ? y <= l.bottom : y >= l.top; };
    auto above = [&](double y) { return rising ? y >= l.top : y <= l.bottom; };
    auto back = [&](double y) { return rising ? y <= l.lower : y >= l.upper; };
    std::size_t first = a, last = b;
    if (!below(ya))
        while (first > from && !below(v[first - 1]))
            --first;
    if (!above(yb))
        while (last + 1 < v.size() && !above(v[last + 1]) && !back(v[last + 1]))
            ++last;
    cut = (first == 0 && !below(ya)) || (last + 1 == v.size() && !above(v[last]));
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

// The noise's peak-to-peak, told from the signal by how far a sample strays from the cubic through
// its neighbours two and four away: a signal of more than a dozen points a period hardly does, a
// square wave only at its edges (which the median passes over), noise by about a quarter of its
// peak-to-peak. A frame of both channels is stretched from half as many samples, which brings that
// down to a seventh; the factor is for those, so that the noise of a frame of one channel is rather
// overrated than under.
double noisePeakToPeak(std::span<const double> v) {
    if (v.size() < 9)
        return 0;
    std::vector<double> strays(v.size() - 8);
    for (std::size_t i = 4; i + 4 < v.size(); ++i)
        strays[i - 4] = std::fabs(v[i] - (4 * (v[i - 2] + v[i + 2]) - v[i - 4] - v[i + 4]) / 6);
    const auto middle = strays.begin() + static_cast<std::ptrdiff_t>(strays.size() / 2);
    std::nth_element(strays.begin(), middle, strays.end());
    return 7.5 * *middle;
}

// Whether the rises come as a repeating signal brings them: one period apart, give or take the
// noise on each edge and the sample an edge falls within. Noise that still crosses the band
// crosses it at random.
bool evenlySpaced(const std::vector<double>& rises) {
    if (rises.size() < 3)
        return true;
    const double mean = (rises.back() - rises.front()) / static_cast<double>(rises.size() - 1);
    double squares = 0;
    for (std::size_t k = 1; k < rises.size(); ++k)
        squares += (rises[k] - rises[k - 1] - mean) * (rises[k] - rises[k - 1] - mean);
    const double spread = std::sqrt(squares / static_cast<double>(rises.size() - 1));
    return spread <= std::max(0.15 * mean, 1.0);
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
    // The band is as wide as the noise, with a margin, so that noise alone never takes the signal
    // across it and back; but it leaves the signal room to cross. Noise larger than that still
    // crosses, at random, and is refused below.
    // A signal of a few points a period strays from the cubic through its neighbours as much as
    // noise does: where that is half the swing or more, the band stays narrow and the crossings'
    // spacing tells a signal from noise.
    const double noise = noisePeakToPeak(v);
    const double half =
        noise >= swing / 2 ? swing / 20 : std::min(std::max(swing / 20, 0.6 * noise), 0.2 * swing);
    const bool noisy = half > swing / 20;
    const double wide = std::max(swing / 5, std::min(2 * half, 0.3 * swing));
    const Levels levels{mid, mid - half, mid + half, mid - wide, mid + wide};

    // The signal is on one side of the band until it reaches the other, at sample `edge`. A frame
    // that starts inside the band starts on the side of the mid level it is on, and one that ends
    // inside it past the mid level has crossed it: a crossing within a sample or two of either
    // end of the frame still counts, so that two whole periods are always enough.
    const std::size_t n = v.size();
    bool low = v[0] < mid;
    std::size_t edge = 0;
    // In a noisy frame an edge cut by either end of the frame is placed by half of it, and
    // crossings are told only of whole edges.
    std::vector<double> rises, falls;
    double highOfCycle = 0, highTime = 0;
    bool cut = false;
    auto rise = [&](std::size_t i) {
        const double at = crossingAt(v, edge, i, true, levels, cut);
        if (cut && noisy)
            return;
        if (!rises.empty())
            highTime += highOfCycle; // the cycle that this rise closes
        rises.push_back(at);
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
            const double at = crossingAt(v, edge, i, false, levels, cut);
            if (cut && noisy)
                continue;
            falls.push_back(at);
            if (!rises.empty())
                highOfCycle = at - rises.back();
        }
    }
    // Not where the band was widened for noise: noise alone can take the last sample past the mid
    // level, and a line fitted up to the frame's end is fitted to half an edge.
    if (low && v.back() >= mid && !noisy)
        rise(n - 1);
    if (rises.size() < 2 || !evenlySpaced(rises) || !evenlySpaced(falls))
        return std::nullopt;
    // The falls time the period as well as the rises do, and each of them adds its own noise: the
    // period is taken of both wherever both span the same number of periods.
    const double span = rises.back() - rises.front();
    const std::size_t periods = rises.size() - 1;
    const bool withFalls = falls.size() == rises.size();
    const double spans = withFalls ? span + (falls.back() - falls.front()) : span;
    const double period =
        spans / static_cast<double>(withFalls ? 2 * periods : periods) * sampleInterval;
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
