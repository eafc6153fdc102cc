#pragma once

// Texts the oscilloscope display derives from the state.

#include <QString>

#include <optional>

namespace vesk {

// The label under the spectrum's vertical grid line at x (0 to 255, a line every 25.5): shown at
// divisions 0, 2, ... 10 only; "1k", "2.5k", "500", with "Hz" after the last one.
std::optional<QString> spectrumAxisLabel(double x, int timebaseIndex);

} // namespace vesk
