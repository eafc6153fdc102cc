#include "scope/csv_export.h"

#include "common/number_format.h"
#include "scope/fft_spectrum.h"
#include "scope/measurements.h"

#include <algorithm>

namespace vesk {

namespace {

std::optional<double> at(const std::vector<double>& values, std::size_t j) {
    return j < values.size() ? std::optional<double>(values[j]) : std::nullopt;
}

} // namespace

CsvDocument buildCsvDocument(const ScopeState& s, const TrendHistory& trend) {
    CsvDocument doc;
    // A held frame is exported as it was captured, whatever the scales are now.
    const CaptureSettings& capture = s.capture;
    const double t = timePerDivision(capture.timebaseIndex);
    if (s.advancedMode == AdvancedMode::fft) {
        doc.fileStem = QStringLiteral("fft_spectrum");
        doc.header = {QStringLiteral("Frequency (Hz)"), QStringLiteral("CH1 (dB)"),
                      QStringLiteral("CH2 (dB)")};
        // Unsmoothed levels, whatever the display's zoom.
        const auto ch1 = spectrumLevels(s.ch1Raw, capture.ch1Calibration, capture.ch1ScaleIndex);
        const auto ch2 = spectrumLevels(s.ch2Raw, capture.ch2Calibration, capture.ch2ScaleIndex);
        for (std::size_t j = 0; j < 256; ++j)
            doc.rows.push_back({static_cast<double>(j) / 256 * (5 / t),
                                ch1 ? at(*ch1, j) : std::nullopt,
                                ch2 ? at(*ch2, j) : std::nullopt});
        return doc;
    }
    doc.fileStem = QStringLiteral("scope_trace");
    if (s.showsTrend()) {
        doc.header = {QStringLiteral("Time (s)"), QStringLiteral("CH1 (V)"),
                      QStringLiteral("CH2 (V)")};
        const std::size_t n = std::max(trend.ch1.size(), trend.ch2.size());
        for (std::size_t j = 0; j < n; ++j) {
            const bool has1 = j < trend.ch1.size();
            const bool has2 = j < trend.ch2.size();
            doc.rows.push_back({has1 ? trend.ch1[j].x() : trend.ch2[j].x(),
                                has1 ? std::optional<double>(trend.ch1[j].y()) : std::nullopt,
                                has2 ? std::optional<double>(trend.ch2[j].y()) : std::nullopt});
        }
        return doc;
    }
    doc.header = {QStringLiteral("Time (s)"), QStringLiteral("CH1 (V)"), QStringLiteral("CH2 (V)")};
    const std::size_t n = std::max(s.ch1Raw.size(), s.ch2Raw.size());
    for (std::size_t j = 0; j < n; ++j) {
        auto volts = [&](const std::vector<double>& raw, int channel) -> std::optional<double> {
            if (j >= raw.size())
                return std::nullopt;
            return countsToVolts(raw[j], capture.calibration(channel), capture.scaleIndex(channel));
        };
        doc.rows.push_back(
            {static_cast<double>(j) * (t / 10), volts(s.ch1Raw, 1), volts(s.ch2Raw, 2)});
    }
    return doc;
}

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
