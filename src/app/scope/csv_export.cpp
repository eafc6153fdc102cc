#include "scope/csv_export.h"

#include "scope/fft_spectrum.h"
#include "scope/measurements.h"

#include <algorithm>

namespace vesk {

namespace {

std::optional<double> at(const std::vector<double>& values, std::size_t j) {
    return j < values.size() ? std::optional<double>(values[j]) : std::nullopt;
}

} // namespace

CsvDocument buildCsvDocument(const ScopeState& s) {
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

} // namespace vesk
