#pragma once

// A CSV file of up to three columns of numbers under a header, as the oscilloscope's and the
// multimeter's saves write it.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace vesk {

using CsvRow = std::array<std::optional<double>, 3>;

struct CsvDocument {
    QString fileStem; // the suggested file name starts with it ("fft_spectrum", "scope_trace")
    QStringList header;
    std::vector<CsvRow> rows;
};

// Rows joined by CR LF (none after the last); fields quoted only when they need it; numbers in the
// shortest form that reads back as the same double; a missing value as null.
QString toCsvText(const CsvDocument& document);
QString csvField(const QString& field);
// Records of fields of any kind, quoted where needed and ended as toCsvText ends its rows.
QString joinCsvRecords(const std::vector<QStringList>& records);

} // namespace vesk
