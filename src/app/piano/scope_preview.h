#pragma once

// The piano screen's small live scope: of each frame it shows the 256 samples that the
// oscilloscope's main display would show with the same trigger settings, found with the main
// display's trigger search so that both put the trigger on the same sample.

#include "signal/channel_calibration.h"
#include "signal/point_list.h"

#include <span>
#include <vector>

namespace vesk {

struct PreviewTrigger {
    int channel = 1;     // 1 = CH1, any other value CH2
    double level = 2048; // raw converter counts of the trigger channel
    bool rising = true;
    double position = 128; // samples shown before the trigger point
};

struct PreviewWindow {
    int triggerIndex = -1;       // in the frame; -1 when the frame has no crossing
    std::vector<float> ch1, ch2; // the window's raw counts; empty for a channel not in the frame
};

// The window of a frame. The trigger searches CH2 when the frame carries no CH1, like the main
// display's.
PreviewWindow previewWindow(std::span<const float> ch1, std::span<const float> ch2,
                            const PreviewTrigger& trigger);

// A window's counts as the display draws them: x the sample in the window, y divisions at the
// scale and offset; nothing for a scale outside the tables.
PointList previewTrace(std::span<const float> counts, const ChannelCalibration& calibration,
                       int scaleIndex, double offset);

} // namespace vesk
