#include "common/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace vesk {

double roundHalfAwayFromZero(double value) {
    return std::round(value);
}

QString formatFixed(double value, int decimals) {
    if (!std::isfinite(value) || decimals < 0 || decimals > 15)
        return QString::number(value, 'f', std::max(0, decimals));
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::round(std::fabs(value) * scale);
    if (scaled >= 9.0e18) // beyond int64: the value has no fraction digits worth rounding anyway
        return QString::number(value, 'f', decimals);
    const auto units = static_cast<std::uint64_t>(scaled);
    QString digits = QString::number(units);
    if (decimals > 0) {
        if (digits.size() <= decimals)
            digits = QString(decimals - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    }
    const bool negative = std::signbit(value) && units != 0;
    return negative ? QLatin1Char('-') + digits : digits;
}

QString formatSignificant(double value, int digits) {
    if (!std::isfinite(value) || value == 0)
        return formatFixed(value, std::max(0, digits - 1));
    auto decimalsFor = [digits](double v) {
        return std::max(0, digits - 1 - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
    };
    const int decimals = decimalsFor(value);
    // Rounding may carry into another digit before the point (999.96 -> 1000.0): one decimal less.
    const double rounded = std::round(std::fabs(value) * std::pow(10.0, decimals));
    return formatFixed(value, std::min(decimals, decimalsFor(rounded / std::pow(10.0, decimals))));
}

QString formatShortestDouble(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0.0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest round-trip digits in scientific form, e.g. "1.25e+03".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific);
    const std::string sci(buffer, result.ptr);
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;

    std::string text;
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        const int pointPos = exponent + 1; // digits before the decimal point
        if (pointPos <= 0) {
            text = "0." + std::string(static_cast<size_t>(-pointPos), '0') + digits;
        } else if (static_cast<size_t>(pointPos) >= digits.size()) {
            text = digits + std::string(static_cast<size_t>(pointPos) - digits.size(), '0') + ".0";
        } else {
            text = digits.substr(0, static_cast<size_t>(pointPos)) + "." +
                   digits.substr(static_cast<size_t>(pointPos));
        }
    } else {
        text = digits.substr(0, 1);
        if (digits.size() > 1)
            text += "." + digits.substr(1);
        text += exponent < 0 ? "e-" : "e+";
        text += std::to_string(std::abs(exponent));
    }
    if (value < 0)
        text = "-" + text;
    return QString::fromStdString(text);
}

} // namespace vesk
