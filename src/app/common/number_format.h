#pragma once

#include <QString>

namespace vesk {

// Rounds to the nearest whole number, halves away from zero (2.5 -> 3, -2.5 -> -3).
double roundHalfAwayFromZero(double value);

// Fixed number of decimals, rounding halves of the last digit away from zero: (1.25, 1) -> "1.3",
// (2, 2) -> "2.00".
QString formatFixed(double value, int decimals);

// As many decimals as give `digits` significant digits, at least none: (8.1043, 4) -> "8.104",
// (999.94, 4) -> "999.9", (999.96, 4) -> "1000", (0.995, 4) -> "0.9950".
QString formatSignificant(double value, int digits);

// The shortest text that reads back as the same double, always with a fraction part or an exponent:
// 1000 -> "1000.0", 12.5 -> "12.5", 0.0001 -> "0.0001", 1e-7 -> "1e-7", 1e21 -> "1e+21".
QString formatShortestDouble(double value);

} // namespace vesk
