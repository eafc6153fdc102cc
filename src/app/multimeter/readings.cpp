#include "multimeter/readings.h"

#include "common/number_format.h"
#include "device/instrument_values.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// Rounded to the decimals, then the integer part padded with zeros to at least the digits.
QString padded(double value, int decimals, int integerDigits) {
    QString text = formatFixed(value, decimals);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype integer = point < 0 ? text.size() : point;
    if (integer < integerDigits)
        text.prepend(QString(integerDigits - integer, QLatin1Char('0')));
    return text;
}

Reading overload() {
    return {QCoreApplication::translate("Readings", "Overload"), QString(), true};
}

} // namespace

int gainOf(int scaleIndex) {
    return gainAmplifications.at(static_cast<std::size_t>(std::clamp(scaleIndex, 0, 7)));
}

Reading formatVoltage(int gain, double volts) {
    if (!(volts <= voltageOverload && volts >= -voltageOverload)) // NaN is an overload too
        return overload();
    const QString sign = volts < 0 ? QStringLiteral("-") : QString();
    const double a = std::fabs(volts);
    if (gain >= 100)
        return {sign + padded(a * 1000, 2, 3), QStringLiteral("mV"), false};
    if (gain >= 10)
        return {sign + padded(a, 4, 1), QStringLiteral("V"), false};
    return {sign + padded(a, 3, 2), QStringLiteral("V"), false};
}

Reading formatDifference(int ch1Gain, double ch1Volts, int ch2Gain, double ch2Volts) {
    if (ch1Volts > voltageOverload || ch2Volts > voltageOverload)
        return overload();
    return formatVoltage(std::min(ch1Gain, ch2Gain), ch2Volts - ch1Volts);
}

Reading formatResistance(double ohms) {
    if (!(ohms <= resistanceOverload))
        return overload();
    if (ohms >= 1e6)
        return {formatFixed(ohms / 1e6, 3), QStringLiteral("M\u03A9"), false};
    if (ohms >= 1e3)
        return {formatFixed(ohms / 1e3, 3), QStringLiteral("k\u03A9"), false};
    return {formatFixed(ohms, 3), QStringLiteral("\u03A9"), false};
}

std::optional<int> rangeUp(int scaleIndex) {
    if (scaleIndex >= 6)
        return 3;
    if (scaleIndex >= 3)
        return 0;
    return std::nullopt;
}

std::optional<int> rangeDown(int scaleIndex) {
    if (scaleIndex == 0)
        return 3;
    if (scaleIndex >= 1 && scaleIndex <= 3)
        return 6;
    return std::nullopt;
}

TrendRange trendRange(const PointList& ch1, const PointList& ch2) {
    TrendRange r;
    if (ch1.empty() && ch2.empty())
        return r;
    double lo = 1000, hi = -1000;
    for (const PointList* list : {&ch1, &ch2})
        for (const QPointF& p : *list) {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
    if (hi <= lo) {
        r.minY = lo - 0.5;
        r.maxY = hi + 0.5;
    } else {
        const double pad = 0.05 * std::max(hi - lo, 1.0);
        r.minY = lo - pad;
        r.maxY = hi + pad;
    }
    double last = 0;
    for (const PointList* list : {&ch1, &ch2})
        if (!list->empty())
            last = std::max(last, list->back().x());
    r.maxX = std::max(10.0, std::ceil(last / 5) * 5);
    return r;
}

} // namespace vesk
