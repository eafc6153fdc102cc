#include "response/sweep_readouts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vesk {

namespace {

// A resonance counts as a peak when it stands this far above both ends of the curve.
constexpr double peakProminenceDb = 1.0;
constexpr double cornerDropDb = 3.0;
// The slope is fitted where the curve is close to its asymptote: from this many times the corner
// (or below it, under a high-pass's corner) on.
constexpr double slopeStartFactor = 3.0;
// A phase this close to a quarter turn is on neither side of it (or twice its uncertainty).
constexpr double phaseMarginDeg = 1.0;

double logf(const ResponsePoint& p) {
    return std::log10(p.frequencyHz);
}

// The frequency between points a and b where the value is v (va and vb their values).
double frequencyAt(const ResponsePoint& a, const ResponsePoint& b, double va, double vb, double v) {
    const double t = vb == va ? 0.5 : (v - va) / (vb - va);
    return std::pow(10.0, logf(a) + t * (logf(b) - logf(a)));
}

// The first frequency, walking from `from` by `step`, where the gain falls under `level`.
std::optional<double> fallsUnder(std::span<const ResponsePoint> p, std::ptrdiff_t from,
                                 std::ptrdiff_t step, double level) {
    for (std::ptrdiff_t i = from + step; i >= 0 && i < std::ssize(p); i += step) {
        const ResponsePoint& before = p[static_cast<std::size_t>(i - step)];
        const ResponsePoint& at = p[static_cast<std::size_t>(i)];
        if (at.gainDb < level)
            return frequencyAt(before, at, before.gainDb, at.gainDb, level);
    }
    return std::nullopt;
}

// Least-squares slope of gain over log10 frequency of the points from `lowHz` to `highHz`.
std::optional<double> slopeBetween(std::span<const ResponsePoint> p, double lowHz, double highHz) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const ResponsePoint& q : p) {
        if (q.frequencyHz < lowHz || q.frequencyHz > highHz)
            continue;
        const double x = logf(q);
        n += 1;
        sx += x;
        sy += q.gainDb;
        sxx += x * x;
        sxy += x * q.gainDb;
    }
    const double d = n * sxx - sx * sx;
    if (n < 2 || d <= 0)
        return std::nullopt;
    return (n * sxy - sx * sy) / d;
}

std::optional<ResponsePeak> peakOf(std::span<const ResponsePoint> p) {
    const auto top = std::max_element(
        p.begin(), p.end(), [](const auto& a, const auto& b) { return a.gainDb < b.gainDb; });
    const std::size_t i = static_cast<std::size_t>(top - p.begin());
    if (i == 0 || i + 1 == p.size() || top->gainDb - p.front().gainDb < peakProminenceDb ||
        top->gainDb - p.back().gainDb < peakProminenceDb)
        return std::nullopt;
    // The vertex of the parabola through the top and its neighbours, over log frequency.
    const double x0 = logf(p[i - 1]), x1 = logf(p[i]), x2 = logf(p[i + 1]);
    const double y0 = p[i - 1].gainDb, y1 = p[i].gainDb, y2 = p[i + 1].gainDb;
    const double d0 = (y1 - y0) / (x1 - x0), d1 = (y2 - y1) / (x2 - x1);
    const double curvature = (d1 - d0) / (x2 - x0); // half the second derivative
    ResponsePeak peak{p[i].frequencyHz, y1, std::nullopt};
    if (curvature < 0) {
        // y = y1 + d (x - x1) + c (x - x1)^2 with d the slope at x1
        const double slope = d0 + curvature * (x1 - x0);
        const double dx = std::clamp(-slope / (2 * curvature), x0 - x1, x2 - x1);
        peak.frequencyHz = std::pow(10.0, x1 + dx);
        peak.gainDb = y1 + slope * dx + curvature * dx * dx;
    }
    const auto below = static_cast<std::ptrdiff_t>(i);
    const auto low = fallsUnder(p, below, -1, peak.gainDb - cornerDropDb);
    const auto high = fallsUnder(p, below, 1, peak.gainDb - cornerDropDb);
    if (low && high && *high > *low)
        peak.q = peak.frequencyHz / (*high - *low);
    return peak;
}

std::optional<PhaseCrossing> phaseCrossingOf(std::span<const ResponsePoint> p) {
    for (const double level : {-90.0, 90.0}) {
        // Which side of the level a point lies on, 0 when its noise could put it on either: a
        // curve that runs along the level (the demo's +90 degrees) does not cross it at every
        // wobble.
        const auto side = [level](const ResponsePoint& q) {
            const double margin = std::max(phaseMarginDeg, 2 * q.phaseSdDeg);
            return q.phaseDeg > level + margin ? 1 : q.phaseDeg < level - margin ? -1 : 0;
        };
        std::optional<std::size_t> lastClear;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const int s = side(p[i]);
            if (s == 0)
                continue;
            if (lastClear && side(p[*lastClear]) != s)
                // Between the two, where the phase passes the level.
                for (std::size_t k = *lastClear + 1; k <= i; ++k)
                    if ((p[k - 1].phaseDeg - level) * (p[k].phaseDeg - level) <= 0 &&
                        p[k - 1].phaseDeg != p[k].phaseDeg)
                        return PhaseCrossing{
                            frequencyAt(p[k - 1], p[k], p[k - 1].phaseDeg, p[k].phaseDeg, level),
                            level};
            lastClear = i;
        }
    }
    return std::nullopt;
}

} // namespace

SweepReadouts readSweep(std::span<const ResponsePoint> p) {
    SweepReadouts r;
    if (p.size() < 2)
        return r;
    r.peak = peakOf(p);
    r.phaseCrossing = phaseCrossingOf(p);
    const auto last = std::ssize(p) - 1;
    const bool bandPass = r.peak && p.front().gainDb < r.peak->gainDb - cornerDropDb &&
                          p.back().gainDb < r.peak->gainDb - cornerDropDb;
    if (bandPass) {
        r.passbandGainDb = r.peak->gainDb;
        const auto top =
            std::max_element(p.begin(), p.end(),
                             [](const auto& a, const auto& b) { return a.gainDb < b.gainDb; }) -
            p.begin();
        const double level = r.peak->gainDb - cornerDropDb;
        const auto low = fallsUnder(p, top, -1, level);
        const auto high = fallsUnder(p, top, 1, level);
        r.cornersHz = {*low, *high};
        r.slopeDbPerDecade = slopeBetween(p, *high * slopeStartFactor, p.back().frequencyHz);
        return r;
    }
    // A low-pass passes at its low end, a high-pass at its high end.
    const bool lowPass = p.front().gainDb >= p.back().gainDb;
    const std::ptrdiff_t from = lowPass ? 0 : last;
    r.passbandGainDb = p[static_cast<std::size_t>(from)].gainDb;
    if (const auto corner =
            fallsUnder(p, from, lowPass ? 1 : -1, *r.passbandGainDb - cornerDropDb)) {
        r.cornersHz = {*corner};
        r.slopeDbPerDecade =
            lowPass ? slopeBetween(p, *corner * slopeStartFactor, p.back().frequencyHz)
                    : slopeBetween(p, p.front().frequencyHz, *corner / slopeStartFactor);
    }
    return r;
}

} // namespace vesk
