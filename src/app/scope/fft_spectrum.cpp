#include "scope/fft_spectrum.h"

#include "dsp/fft_utils.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {
constexpr std::size_t transformLength = 512;
constexpr std::size_t binsShown = 256;
constexpr double magnitudeFloor = 1e-9;
constexpr double smallestSpan = 20;
constexpr double smallestZoomedSpan = 3;
constexpr double smoothing = 0.25;
} // namespace

std::optional<std::vector<double>> spectrumLevels(const std::vector<double>& raw,
                                                  const ChannelCalibration& calibration,
                                                  int scaleIndex) {
    if (raw.size() < transformLength)
        return std::nullopt;
    std::vector<double> volts(transformLength);
    for (std::size_t i = 0; i < transformLength; ++i)
        volts[i] = countsToVolts(raw[i], calibration, scaleIndex);
    const auto bins = FFTUtils::transform(FFTUtils::applyHannWindow(volts));
    std::vector<double> levels;
    const std::size_t count = std::min(binsShown, bins.size() / 2);
    levels.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        // Amplitude, corrected for the Hann window's gain of 0.5.
        const double m = std::max(bins[k].magnitude() * 2 / 512 / 0.5, magnitudeFloor);
        levels.push_back(20 * std::log(m) / 2.302585092994046);
    }
    return levels;
}

namespace {

void channelSpectrum(const std::vector<double>& raw, const ChannelCalibration& calibration,
                     int scaleIndex, int zoomIndex, PointList& spectrum,
                     std::optional<double>& storedPeak, std::optional<double>& storedSpan) {
    const auto levels = spectrumLevels(raw, calibration, scaleIndex);
    if (!levels) {
        spectrum.clear();
        storedPeak.reset();
        storedSpan.reset();
        return;
    }
    double peak = -120;
    double low = 0;
    if (!levels->empty()) {
        peak = *std::max_element(levels->begin(), levels->end());
        low = *std::min_element(levels->begin(), levels->end());
    }
    double span = std::max(peak - low, smallestSpan);
    if (storedPeak)
        peak = *storedPeak + (peak - *storedPeak) * smoothing;
    storedPeak = peak;
    if (storedSpan)
        span = *storedSpan + (span - *storedSpan) * smoothing;
    storedSpan = span;
    span = std::max(span, smallestZoomedSpan) * fftZoomTable[static_cast<std::size_t>(zoomIndex)];
    span = std::max(span, smallestZoomedSpan);
    PointList points;
    points.reserve(levels->size());
    for (std::size_t k = 0; k < levels->size(); ++k)
        points.emplace_back(static_cast<double>(k), ((*levels)[k] - peak) / span * 7 + 3.5);
    spectrum = std::move(points);
}

} // namespace

void calculateFFT(ScopeState& s) {
    channelSpectrum(s.ch1Raw, s.capture.ch1Calibration, s.capture.ch1ScaleIndex, s.mathScaleIndex,
                    s.ch1Spectrum, s.ch1SpectrumPeakDb, s.ch1SpectrumRangeDb);
    channelSpectrum(s.ch2Raw, s.capture.ch2Calibration, s.capture.ch2ScaleIndex, s.mathScaleIndex,
                    s.ch2Spectrum, s.ch2SpectrumPeakDb, s.ch2SpectrumRangeDb);
}

} // namespace vesk
