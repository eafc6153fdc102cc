#pragma once

// Where the trigger is in a frame and which 256 of its 512 samples are shown around it. Every
// view of a frame (the oscilloscope's display, the piano's preview) uses these, so that they put
// the trigger on the same sample.

#include <span>

namespace vesk {

inline constexpr int frameLength = 512;
inline constexpr int windowLength = 256;
inline constexpr int untriggeredWindowStart = 128;

// A sample above 4093 or below 25 counts is out of range.
inline bool isOutOfRange(double count) {
    return count > 4093 || count < 25;
}

// The index of the first crossing of the level at or after the trigger position, or -1.
int findTriggerPoint(std::span<const float> samples, double levelCounts, double triggerPosition,
                     bool risingEdge);

// Where the 256-sample window starts for a trigger at t (or none, -1) placed at the position.
int windowStart(int triggerAt, double triggerPosition);

} // namespace vesk
