#pragma once

// The piano screen's small live scope: where the trigger crossing is in a frame, and which 256
// samples around it are shown, like the main display (the trigger point `triggerPosition` samples
// from the left edge).

#include <span>
#include <vector>

namespace vesk {

struct PreviewTrigger {
    double level = 2048; // raw converter counts
    bool rising = true;
    double position = 128; // samples shown before the trigger point
};

inline constexpr int previewWindow = 256;

// The first crossing of the level from round(position) on, or -1 when there is none.
int findTriggerPoint(std::span<const float> samples, const PreviewTrigger& trigger);
// The window around the trigger index t (or samples 128.. when t is -1), moved back inside the
// frame when it would run past its end.
std::span<const float> sliceForDisplay(std::span<const float> samples, int t,
                                       const PreviewTrigger& trigger);

} // namespace vesk
