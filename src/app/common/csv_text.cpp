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

QString toCsvText(const CsvDocument& doc) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(doc.rows.size()) + 1);
    QStringList header;
    for (const QString& h : doc.header)
        header << csvField(h);
    lines << header.join(QLatin1Char(','));
    for (const CsvRow& row : doc.rows) {
        QStringList fields;
        for (const auto& value : row)
            fields << csvField(value ? formatShortestDouble(*value) : QStringLiteral("null"));
        lines << fields.join(QLatin1Char(','));
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace vesk
