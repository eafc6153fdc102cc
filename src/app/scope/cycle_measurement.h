#pragma once

// Period and duty cycle of a repeating signal, measured over a whole frame rather than the part of
// it on the screen, so that slow signals still span enough periods to be measured.

#include "scope/scope_types.h"

#include <optional>
#include <span>

namespace vesk {

struct CycleMeasurement {
    double period = 0; // seconds
    double duty = 0;   // share of a period above the mid level, 0 to 1
    bool operator==(const CycleMeasurement&) const = default;
};

// Of samples taken sampleInterval seconds apart. Crossings of the level halfway between the
// smallest and largest sample count only once the signal has gone across a band around it: a tenth
// of its swing, or wider than the noise told from the frame itself, so that noise near the level is
// not taken for edges. The period is the mean over every whole period between the first and the
// last crossing; none with fewer than two rising crossings, crossings that do not come evenly
// spaced (as those of noise do not), or a swing below minSwing.
std::optional<CycleMeasurement> measureCycles(std::span<const double> samples,
                                              double sampleInterval, double minSwing);

struct FrameCycles {
    std::optional<CycleMeasurement> ch1, ch2;
    bool operator==(const FrameCycles&) const = default;
};

// Both channels of the frame in the state, in volts as captured and timed by the captured time
// base, the way the cursors and the CSV export read it. A swing below four counts of the
// channel's captured scale is not measured.
FrameCycles frameCycles(const ScopeState& state);

} // namespace vesk
