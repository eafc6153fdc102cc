#include "scope/measurements.h"

#include "common/number_format.h"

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
    return {hi - lo, sum / n, std::sqrt(squares / n)};
}

double statOf(const TraceStats& stats, MeasureType type) {
    switch (type) {
    case MeasureType::pp:
        return stats.pp;
    case MeasureType::avg:
        return stats.avg;
    case MeasureType::rms:
        return stats.rms;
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
        return QStringLiteral("Vpp");
    case MeasureType::avg:
        return QStringLiteral("Vavg");
    case MeasureType::rms:
        return QStringLiteral("Vrms");
    }
    return {};
}

QString statMenuText(MeasureType type) {
    switch (type) {
    case MeasureType::pp:
        return QStringLiteral("Peak--to-peak");
    case MeasureType::avg:
        return QStringLiteral("Average");
    case MeasureType::rms:
        return QStringLiteral("Root-mean-square");
    }
    return {};
}

} // namespace vesk
