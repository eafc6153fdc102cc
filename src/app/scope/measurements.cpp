#include "scope/measurements.h"

#include "common/number_format.h"

#include <QCoreApplication>

#include <algorithm>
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
    return {hi - lo, sum / n, std::sqrt(squares / n), hi, lo};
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
    return parseTimeStr(timebaseLabel(timebaseIndex));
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

QString statText(MeasureType type, const TraceStats& stats,
                 const std::optional<CycleMeasurement>& cycles) {
    switch (type) {
    case MeasureType::freq:
        return cycles ? formatFreq(1 / cycles->period) : QStringLiteral("---");
    case MeasureType::period:
        return cycles ? formatTime(cycles->period) : QStringLiteral("---");
    case MeasureType::duty:
        return cycles ? formatFixed(cycles->duty * 100, 1) + QStringLiteral(" %")
                      : QStringLiteral("---");
    default:
        return formatVolts(statOf(stats, type));
    }
}

} // namespace vesk
