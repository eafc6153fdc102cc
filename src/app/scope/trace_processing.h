#pragma once

// What happens to an accepted trace frame: trigger search, the 256-sample window around the
// trigger, volts and clip marks, and the math trace. Pure functions of the state and the frame.

#include "scope/scope_types.h"
#include "signal/trigger_search.h"

#include <span>

namespace vesk {

inline constexpr int persistenceDepth = 8;

// The trigger level of the state in counts of the trigger source channel.
double triggerLevelInCounts(const ScopeState& state);

struct Window {
    PointList ch1Trace, ch2Trace;
    PointList ch1ClipMarks, ch2ClipMarks;
    bool clippedInWindow = false;
};

// Cuts the window starting at s out of both channels: volts and clip marks (in divisions).
template <class Sample>
Window cutWindow(const ScopeState& state, std::span<const Sample> ch1, std::span<const Sample> ch2,
                 int s);

// The 256 points of the math trace of mathMode in divisions.
PointList mathTrace(const ScopeState& state);

// What a frame asked for now is taken with: the calibration, gains and time base of the state.
CaptureSettings currentCapture(const ScopeState& state);

// Applies one decoded frame to the state, read with the settings it was asked for with (its
// volts, its trigger level in counts, the held frame's capture). Returns false when the frame is
// discarded (single mode without a trigger). Persistence keeps the previous window when
// persistenceOn.
bool processFrame(ScopeState& state, std::span<const float> ch1, std::span<const float> ch2,
                  std::span<const float> triggerData, bool persistenceOn,
                  const CaptureSettings& askedWith);
// The same for a frame asked for with the state's current settings.
bool processFrame(ScopeState& state, std::span<const float> ch1, std::span<const float> ch2,
                  std::span<const float> triggerData, bool persistenceOn);

// Re-windows the held frame for a new trigger level and position (the trigger gesture in pause).
void rewindowHeldFrame(ScopeState& state, double level, double position);

} // namespace vesk
