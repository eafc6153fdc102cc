#include "common/csv_text.h"

#include "common/number_format.h"

namespace vesk {

QString csvField(const QString& field) {
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) &&
        !field.contains(QLatin1String("\r\n")))
        return field;
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString joinCsvRecords(const std::vector<QStringList>& records) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(records.size()));
    for (const QStringList& record : records) {
        QStringList fields;
        for (const QString& field : record)
            fields << csvField(field);
        lines << fields.join(QLatin1Char(','));
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString toCsvText(const CsvDocument& doc) {
    std::vector<QStringList> records;
    records.reserve(doc.rows.size() + 1);
    records.push_back(doc.header);
    for (const CsvRow& row : doc.rows) {
        QStringList fields;
        for (const auto& value : row)
            fields << (value ? formatShortestDouble(*value) : QStringLiteral("null"));
        records.push_back(fields);
    }
    return joinCsvRecords(records);
}

} // namespace vesk
