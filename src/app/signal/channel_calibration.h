#pragma once

// A channel's calibration and the conversions every screen that shows a trace shares: converter
// counts to volts with the calibration and the gain step of the scale, and volts to the display's
// divisions with the scale's volts per division and the channel's offset. The inverses are exact
// inverses of the same formulas, so that a level chosen in volts (or on the display) finds the
// count that the forward conversion turns back into it.

#include "device/instrument_values.h"

#include <cstddef>

namespace vesk {

// One channel's calibration, replaced at every status sync.
struct ChannelCalibration {
    double zeroCount = 2048.0;
    double voltsPerCount = 0.00073242187;
    double boardGain = 11.0;
    bool operator==(const ChannelCalibration&) const = default;
};

// volts = boardGain x (count - zeroCount) x voltsPerCount / gainAmplifications[scaleIndex]
inline double countsToVolts(double count, const ChannelCalibration& c, int scaleIndex) {
    return c.boardGain * (count - c.zeroCount) * c.voltsPerCount /
           gainAmplifications[static_cast<std::size_t>(scaleIndex)];
}

// count = volts x gainAmplifications[scaleIndex] / (boardGain x voltsPerCount) + zeroCount
inline double voltsToCounts(double volts, const ChannelCalibration& c, int scaleIndex) {
    return volts * gainAmplifications[static_cast<std::size_t>(scaleIndex)] /
               (c.boardGain * c.voltsPerCount) +
           c.zeroCount;
}

// divisions = volts / voltsPerDivTable[scaleIndex] + offset
inline double voltsToDivisions(double volts, int scaleIndex, double offset) {
    return volts / voltsPerDivTable[static_cast<std::size_t>(scaleIndex)] + offset;
}

// volts = (divisions - offset) x voltsPerDivTable[scaleIndex]
inline double divisionsToVolts(double divisions, int scaleIndex, double offset) {
    return (divisions - offset) * voltsPerDivTable[static_cast<std::size_t>(scaleIndex)];
}

} // namespace vesk
