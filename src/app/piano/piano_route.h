#pragma once

#include "shell/route.h"
#include "signal/channel_calibration.h"

#include <functional>
#include <memory>

namespace vesk {

class Device;

// The piano for a device, with what its scope preview borrows from
// the oscilloscope screen at the moment it opens; onClosed runs when the piano screen goes away.
struct PianoRoute {
    static constexpr RouteKind kind = RouteKind::screen;
    std::shared_ptr<Device> device;
    int triggerChannel = 1; // 1 = CH1, any other value CH2
    bool isRisingEdge = true;
    double triggerLevelRaw = 2048; // raw counts of the trigger channel
    double triggerPosition = 128;  // samples shown before the trigger point
    bool showCh1 = true;
    bool showCh2 = true;
    // A channel's calibration as it is now: a status sync may replace it while the piano is open.
    std::function<ChannelCalibration(int channel)> calibration{};
    int ch1ScaleIndex = 2; // into the scale tables; 2 is 1 V/div
    int ch2ScaleIndex = 2;
    double ch1Offset = 0; // divisions
    double ch2Offset = 0;
    std::function<void()> onClosed{};
    bool operator==(const PianoRoute& other) const {
        return device == other.device && triggerChannel == other.triggerChannel &&
               isRisingEdge == other.isRisingEdge && triggerLevelRaw == other.triggerLevelRaw &&
               triggerPosition == other.triggerPosition && showCh1 == other.showCh1 &&
               showCh2 == other.showCh2 && ch1ScaleIndex == other.ch1ScaleIndex &&
               ch2ScaleIndex == other.ch2ScaleIndex && ch1Offset == other.ch1Offset &&
               ch2Offset == other.ch2Offset;
    }
};

} // namespace vesk
