#pragma once

// The gain and phase of each point of a sweep's CSV as the program writes it (a header line,
// then frequency_hz,gain_db,phase_deg,... a row).

#include <QByteArray>
#include <QList>

#include <utility>
#include <vector>

namespace vesk::test {

inline std::vector<std::pair<double, double>> gainsAndPhases(const QByteArray& csv) {
    std::vector<std::pair<double, double>> rows;
    for (const QByteArray& line : csv.split('\n').mid(1)) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() == 6)
            rows.emplace_back(fields[1].toDouble(), fields[2].toDouble());
    }
    return rows;
}

} // namespace vesk::test
