#pragma once

#include "signal/channel_calibration.h"

#include <functional>

namespace vesk {

// What an oscilloscope display shows at one moment, for another screen that draws the same
// traces the same way (the piano's preview): its trigger, the channels shown, each channel's
// scale and offset, and where the channels' calibration is read.
struct DisplayDescription {
    int triggerChannel = 1; // 1 = CH1, any other value CH2
    bool isRisingEdge = true;
    double triggerLevelRaw = 2048; // raw counts of the trigger channel
    double triggerPosition = 128;  // samples shown before the trigger point
    bool showCh1 = true;
    bool showCh2 = true;
    // A channel's calibration as it is now: a status sync may replace it while the other screen
    // is open. Empty when no display lends one: then there is nothing to convert.
    std::function<ChannelCalibration(int channel)> calibration{};
    int ch1ScaleIndex = 2; // into the scale tables; 2 is 1 V/div
    int ch2ScaleIndex = 2;
    double ch1Offset = 0; // divisions
    double ch2Offset = 0;
    // Two descriptions are the same display when all but the calibration's source agree.
    bool operator==(const DisplayDescription& other) const {
        return triggerChannel == other.triggerChannel && isRisingEdge == other.isRisingEdge &&
               triggerLevelRaw == other.triggerLevelRaw &&
               triggerPosition == other.triggerPosition && showCh1 == other.showCh1 &&
               showCh2 == other.showCh2 && ch1ScaleIndex == other.ch1ScaleIndex &&
               ch2ScaleIndex == other.ch2ScaleIndex && ch1Offset == other.ch1Offset &&
               ch2Offset == other.ch2Offset;
    }
};

} // namespace vesk
