#include "signal/ranging.h"

#include "device/scope_tables.h"
#include "device/trace_frame.h"
#include "signal/trigger_search.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace vesk {

namespace {

constexpr int timebaseCount = static_cast<int>(timebaseLabels.size());
constexpr int gainCount = static_cast<int>(potGainTable.size());

// The lowest and highest counts that do not count as clipped (isOutOfRange).
constexpr double lowestInRange = 25;
constexpr double highestInRange = 4093;

constexpr double reserve = 1.1;
constexpr double clippedSwingFactor = 4.0;

} // namespace

double secondsPerDivision(int timebaseIndex) {
    const std::string_view label = timebaseLabels.at(static_cast<std::size_t>(timebaseIndex));
    double unit = 1.0;
    std::string_view number = label;
    if (label.ends_with("us")) {
        unit = 1e-6;
        number.remove_suffix(2);
    } else if (label.ends_with("ms")) {
        unit = 1e-3;
        number.remove_suffix(2);
    } else if (label.ends_with('s')) {
        number.remove_suffix(1);
    }
    double value = 1.0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value * unit;
}

double twoChannelSampleSeconds(int timebaseIndex) {
    return secondsPerDivision(timebaseIndex) * twoChannelSampleDivisions;
}

double periodsPerFrame(double hertz, int timebaseIndex) {
    return hertz * twoChannelFrameSamples * twoChannelSampleSeconds(timebaseIndex);
}

namespace {

// The fastest time base at which `periods` of the frequency reach `least`; the slowest, with
// fewPeriods, when none does.
template <class Periods>
TimebaseChoice fastestHolding(double hertz, double least, Periods periods) {
    for (int i = 0; i < timebaseCount; ++i)
        if (periods(hertz, i) >= least)
            return {i, false};
    return {timebaseCount - 1, true};
}

} // namespace

TimebaseChoice timebaseFor(double hertz) {
    return fastestHolding(hertz, minPeriodsPerFrame, periodsPerFrame);
}

double periodsShown(double hertz, int timebaseIndex) {
    return hertz * shownTimeDivisions * secondsPerDivision(timebaseIndex);
}

TimebaseChoice timebaseShowing(double hertz) {
    return fastestHolding(hertz, minShownPeriods, periodsShown);
}

int frameIntervalMs(int timebaseIndex) {
    const double acquisitionMs = 2 * shownTimeDivisions * secondsPerDivision(timebaseIndex) * 1e3;
    return std::max(minFrameIntervalMs, static_cast<int>(std::ceil(acquisitionMs)));
}

GainDecision proposeGain(double minCount, double maxCount, int gainIndex, double zeroCount) {
    GainDecision d;
    d.clipped = isOutOfRange(minCount) || isOutOfRange(maxCount);
    d.small = maxCount - minCount < smallSwingCounts;
    // The extremes as distances from zero in counts at pot value 1; the signal's volts scale with
    // the pot value.
    const double pot = potGainTable[static_cast<std::size_t>(gainIndex)];
    const double factor = (d.clipped ? clippedSwingFactor : 1.0) * reserve / pot;
    const double above = std::max(0.0, maxCount - zeroCount) * factor;
    const double below = std::max(0.0, zeroCount - minCount) * factor;
    d.gainIndex = 0;
    for (int i = gainCount - 1; i > 0; --i) {
        const double p = potGainTable[static_cast<std::size_t>(i)];
        if (zeroCount + above * p <= highestInRange && zeroCount - below * p >= lowestInRange) {
            d.gainIndex = i;
            break;
        }
    }
    if (d.clipped)
        d.gainIndex = std::min(d.gainIndex, std::max(0, gainIndex - 1));
    d.newFrame = (d.clipped || d.small) && d.gainIndex != gainIndex;
    return d;
}

} // namespace vesk
