#pragma once

// The magnitude spectrum of a channel's frame in decibels, and the self-adjusting display scale of
// the spectrum view.

#include "scope/scope_types.h"

#include <optional>
#include <vector>

namespace vesk {

inline constexpr std::array<double, 8> fftZoomTable{4.0, 2.5, 1.6, 1.0, 0.6, 0.35, 0.2, 0.1};

// Levels of bins 0..255 of the channel's first 512 counts (volts, Hann window, amplitude corrected
// for the window's gain, floor 1e-9); none when the frame holds fewer than 512 samples.
std::optional<std::vector<double>> spectrumLevels(const std::vector<double>& raw,
                                                  const ChannelCalibration& calibration,
                                                  int scaleIndex);

// Recomputes both displayed spectra with their smoothing (the state's _calculateFFT).
void calculateFFT(ScopeState& state);

} // namespace vesk
