#include "response/sweep_csv.h"

#include "common/csv_text.h"
#include "common/number_format.h"

#include <vector>

namespace vesk {

QString sweepCsv(std::span<const ResponsePoint> points) {
    std::vector<QStringList> records;
    records.reserve(points.size() + 1);
    records.push_back({QStringLiteral("frequency_hz"), QStringLiteral("gain_db"),
                       QStringLiteral("phase_deg"), QStringLiteral("gain_uncertainty_db"),
                       QStringLiteral("phase_uncertainty_deg"), QStringLiteral("flag")});
    for (const ResponsePoint& p : points) {
        QStringList flags;
        for (const std::string_view name : flagNames(p.flags))
            flags << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        records.push_back({formatShortestDouble(p.frequencyHz), formatShortestDouble(p.gainDb),
                           formatShortestDouble(p.phaseDeg), formatShortestDouble(p.gainSdDb),
                           formatShortestDouble(p.phaseSdDeg), flags.join(QLatin1Char('|'))});
    }
    return joinCsvRecords(records);
}

} // namespace vesk
