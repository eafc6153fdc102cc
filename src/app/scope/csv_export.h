#pragma once

// The CSV file of what the oscilloscope holds: both spectra in dB, the DC trend, or the whole last
// frame in volts, chosen in that order.

#include "scope/scope_types.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace vesk {

using CsvRow = std::array<std::optional<double>, 3>;

struct CsvDocument {
    QString fileStem; // "fft_spectrum" or "scope_trace"
    QStringList header;
    std::vector<CsvRow> rows;
};

// The DC trend's readings (time in seconds, volts), when the trend is shown.
struct TrendHistory {
    PointList ch1, ch2;
};

CsvDocument buildCsvDocument(const ScopeState& state, const TrendHistory& trend = {});

// Rows joined by CR LF (none after the last); fields quoted only when they need it; numbers in the
// shortest form that reads back as the same double; a missing value as null.
QString toCsvText(const CsvDocument& document);
QString csvField(const QString& field);

} // namespace vesk
