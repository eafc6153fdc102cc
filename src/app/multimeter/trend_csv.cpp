#include "multimeter/trend_csv.h"

#include <algorithm>

namespace vesk {

CsvDocument trendCsvDocument(const PointList& ch1, const PointList& ch2) {
    // The name and columns of the trace file, so that whatever reads a saved trace reads a trend.
    CsvDocument doc;
    doc.fileStem = QStringLiteral("scope_trace");
    doc.header = {QStringLiteral("Time (s)"), QStringLiteral("CH1 (V)"), QStringLiteral("CH2 (V)")};
    const std::size_t n = std::max(ch1.size(), ch2.size());
    for (std::size_t j = 0; j < n; ++j) {
        const bool has1 = j < ch1.size();
        const bool has2 = j < ch2.size();
        doc.rows.push_back({has1 ? ch1[j].x() : ch2[j].x(),
                            has1 ? std::optional<double>(ch1[j].y()) : std::nullopt,
                            has2 ? std::optional<double>(ch2[j].y()) : std::nullopt});
    }
    return doc;
}

} // namespace vesk
