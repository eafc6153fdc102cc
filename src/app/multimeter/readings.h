#pragma once

// What the multimeter view shows of a DC record: voltages formatted to the channel's input range,
// their difference and the resistance, and the three ranges the range buttons step between.

#include "signal/point_list.h"

#include <QString>

#include <optional>

namespace vesk {

struct Reading {
    QString text; // the digits, or "Overload"
    QString unit; // empty on overload
    bool overload = false;
    bool operator==(const Reading&) const = default;
};

inline constexpr double voltageOverload = 9999990.0;
inline constexpr double resistanceOverload = 9.0e6;

// The gain factor of a volts-per-division index (1, 2, 5, ... 200).
int gainOf(int scaleIndex);
// A voltage in the digits of its range: gains 1/2/5 "00.000 V", 10/20/50 "0.0000 V", 100/200
// "000.00 mV".
Reading formatVoltage(int gain, double volts);
// CH2 - CH1 with the smaller gain; overload when either channel is above the limit.
Reading formatDifference(int ch1Gain, double ch1Volts, int ch2Gain, double ch2Volts);
Reading formatResistance(double ohms);

// The range buttons: up means a larger range (less gain), down a smaller one. Index 0 (gain 1),
// 3 (gain 10) and 6 (gain 100) are the multimeter's ranges; none when the button changes nothing.
std::optional<int> rangeUp(int scaleIndex);
std::optional<int> rangeDown(int scaleIndex);

// The axes of the DC trend graph.
struct TrendRange {
    double minX = 0, maxX = 10, minY = -5, maxY = 5;
    bool operator==(const TrendRange&) const = default;
};
TrendRange trendRange(const PointList& ch1, const PointList& ch2);

} // namespace vesk
