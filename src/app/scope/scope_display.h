#pragma once

// Texts and numbers the oscilloscope display derives from the state: the spectrum axis labels and
// the time per division of a time-base label.

#include <QString>

#include <optional>
#include <string_view>

namespace vesk {

// "400us" -> 0.0004 s, "1ms" -> 0.001 s; none for a text of another form.
std::optional<double> timePerDivisionSeconds(std::string_view label);

// The label under the spectrum's vertical grid line at x (0 to 255, a line every 25.5): shown at
// divisions 0, 2, ... 10 only; "1k", "2.5k", "500", with "Hz" after the last one.
std::optional<QString> spectrumAxisLabel(double x, int timebaseIndex);

} // namespace vesk
