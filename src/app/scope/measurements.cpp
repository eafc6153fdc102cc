#include "scope/measurements.h"

#include "common/number_format.h"
#include "signal/ranging.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>

namespace vesk {

TraceStats getStats(const PointList& points) {
    if (points.empty())
        return {};
    double lo = points.front().y(), hi = lo, sum = 0, squares = 0;
    for (const QPointF& p : points) {
        lo = std::min(lo, p.y());
        hi = std::max(hi, p.y());
        sum += p.y();
        squares += p.y() * p.y();
    }
    const double n = static_cast<double>(points.size());
    return {hi - lo, sum / n, std::sqrt(squares / n), hi, lo, points.size()};
}

double statOf(const TraceStats& stats, MeasureType type) {
    switch (type) {
    case MeasureType::pp:
        return stats.pp;
    case MeasureType::avg:
        return stats.avg;
    case MeasureType::rms:
        return stats.rms;
    case MeasureType::max:
        return stats.max;
    case MeasureType::min:
        return stats.min;
    case MeasureType::freq:
    case MeasureType::period:
    case MeasureType::duty:
        break;
    }
    return 0;
}

QString formatTime(double x) {
    if (x < 1e-6)
        return formatFixed(x * 1e9, 1) + QStringLiteral(" ns");
    if (x < 1e-3)
        return formatFixed(x * 1e6, 1) + QStringLiteral(" us");
    if (x >= 1)
        return formatFixed(x, 2) + QStringLiteral(" s");
    return formatFixed(x * 1e3, 1) + QStringLiteral(" ms");
}

QString formatFreq(double f) {
    if (f > 1e6)
        return formatFixed(f / 1e6, 2) + QStringLiteral(" MHz");
    if (f > 1e3)
        return formatFixed(f / 1e3, 2) + QStringLiteral(" kHz");
    return formatFixed(f, 1) + QStringLiteral(" Hz");
}

double parseTimeStr(const QString& label) {
    auto number = [&](int suffix) {
        bool ok = false;
        const double v = label.left(label.size() - suffix).toDouble(&ok);
        return ok ? v : 1.0;
    };
    if (label.endsWith(QLatin1String("us")))
        return number(2) * 1e-6;
    if (label.endsWith(QLatin1String("ms")))
        return number(2) * 1e-3;
    if (label.endsWith(QLatin1Char('s')))
        return number(1);
    return 1.0;
}

QString timebaseLabel(int timebaseIndex) {
    const auto label = timebaseLabels.at(static_cast<std::size_t>(timebaseIndex));
    return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

double timePerDivision(int timebaseIndex) {
    return secondsPerDivision(timebaseIndex);
}

QString statName(MeasureType type) {
    switch (type) {
    case MeasureType::pp:
        return QCoreApplication::translate("Measurements", "Vpp");
    case MeasureType::avg:
        return QCoreApplication::translate("Measurements", "Vavg");
    case MeasureType::rms:
        return QCoreApplication::translate("Measurements", "Vrms");
    case MeasureType::freq:
        return QCoreApplication::translate("Measurements", "Freq");
    case MeasureType::period:
        return QCoreApplication::translate("Measurements", "Period");
    case MeasureType::duty:
        return QCoreApplication::translate("Measurements", "Duty");
    case MeasureType::max:
        return QCoreApplication::translate("Measurements", "Vmax");
    case MeasureType::min:
        return QCoreApplication::translate("Measurements", "Vmin");
    }
    return {};
}

QString statMenuText(MeasureType type) {
    switch (type) {
    case MeasureType::pp:
        return QCoreApplication::translate("Measurements", "Peak--to-peak");
    case MeasureType::avg:
        return QCoreApplication::translate("Measurements", "Average");
    case MeasureType::rms:
        return QCoreApplication::translate("Measurements", "Root-mean-square");
    case MeasureType::freq:
        return QCoreApplication::translate("Measurements", "Frequency");
    case MeasureType::period:
        return QCoreApplication::translate("Measurements", "Period");
    case MeasureType::duty:
        return QCoreApplication::translate("Measurements", "Duty cycle");
    case MeasureType::max:
        return QCoreApplication::translate("Measurements", "Maximum");
    case MeasureType::min:
        return QCoreApplication::translate("Measurements", "Minimum");
    }
    return {};
}

QString formatVolts(double volts) {
    return formatFixed(volts, 3) + QLatin1Char('V');
}

namespace {

// The value with four significant digits in a unit of powers of a thousand, from `lowest` to
// `highest`: the one `last` holds while the value stays within 1 % of its range, else the one it
// falls in. `last` is left holding the unit used.
QString withUnit(double value, const std::array<const char*, 4>& names, int lowest,
                 std::optional<int>* last) {
    const int highest = lowest + static_cast<int>(names.size()) - 1;
    auto in = [&](int unit) { return value / std::pow(1000.0, unit); };
    int unit = last && *last ? std::clamp(**last, lowest, highest) : 0;
    if (!last || !*last) {
        unit = value > 0 ? static_cast<int>(std::floor(std::log10(value) / 3)) : lowest;
        unit = std::clamp(unit, lowest, highest);
    }
    // Four digits are shown; a value that rounds to 1000 of a unit is 1.000 of the next.
    while (unit < highest && std::fabs(in(unit)) >= 999.95)
        ++unit;
    while (unit > lowest && std::fabs(in(unit)) < 0.99)
        --unit;
    if (last)
        *last = unit;
    return formatSignificant(in(unit), 4) + QLatin1Char(' ') +
           QLatin1String(names[static_cast<std::size_t>(unit - lowest)]);
}

const std::array<const char*, 4> hertzNames{"Hz", "kHz", "MHz", "GHz"};
const std::array<const char*, 4> secondNames{"ns", "us", "ms", "s"};

} // namespace

std::optional<double> statValue(MeasureType type, const TraceStats& stats,
                                const std::optional<CycleMeasurement>& cycles) {
    switch (type) {
    case MeasureType::freq:
        return cycles ? std::optional<double>(1 / cycles->period) : std::nullopt;
    case MeasureType::period:
        return cycles ? std::optional<double>(cycles->period) : std::nullopt;
    case MeasureType::duty:
        return cycles ? std::optional<double>(cycles->duty * 100) : std::nullopt;
    case MeasureType::max:
    case MeasureType::min:
        // An empty trace has no largest or smallest value.
        return stats.count == 0 ? std::nullopt : std::optional<double>(statOf(stats, type));
    default:
        return statOf(stats, type);
    }
}

QString statText(MeasureType type, const TraceStats& stats,
                 const std::optional<CycleMeasurement>& cycles, StatUnits* units) {
    const std::optional<double> value = statValue(type, stats, cycles);
    if (!value)
        return QStringLiteral("---");
    switch (type) {
    case MeasureType::freq:
        return withUnit(*value, hertzNames, 0, units ? &units->freq : nullptr);
    case MeasureType::period:
        return withUnit(*value, secondNames, -3, units ? &units->period : nullptr);
    case MeasureType::duty:
        return formatFixed(*value, 1) + QStringLiteral(" %");
    default:
        return formatVolts(*value);
    }
}

QStringList widestStatTexts(MeasureType type) {
    switch (type) {
    case MeasureType::freq:
        return {QStringLiteral("0.0000 kHz"), QStringLiteral("000.0 MHz"),
                QStringLiteral("0.0000 MHz")};
    case MeasureType::period:
        return {QStringLiteral("0.0000 ms"), QStringLiteral("000.0 us"),
                QStringLiteral("0.0000 s")};
    case MeasureType::duty:
        return {QStringLiteral("000.0 %"), QStringLiteral("---")};
    default:
        return {QStringLiteral("-00.000V"), QStringLiteral("---")};
    }
}

} // namespace vesk
