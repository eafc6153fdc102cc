#pragma once

// Choosing the time base and the gain steps for a signal of known frequency, from the frame at
// hand: the frequency-response sweep ranges every point with it, and the oscilloscope's automatic
// set-up stands on the same rules. Time bases are indexes 0 to 8 into samplingRateCodes and
// timebaseLabels (0 the fastest, "20us"); gain steps are indexes 0 to 7 into potGainTable and
// voltsPerDivTable (0 the least sensitive, 5 V/div).

#include <optional>

namespace vesk {

// One sample of a frame that carries both channels lasts two tenths of a division (the display's
// 512 positions, a tenth of a division each, are the 256 samples stretched).
inline constexpr double twoChannelSampleDivisions = 0.2;
// A fit needs at least two whole periods in the frame to tell a sine from a slope.
inline constexpr double minPeriodsPerFrame = 2.0;
// A channel whose swing stays under this many counts is too small to measure well.
inline constexpr double smallSwingCounts = 16.0;

// Seconds per division of a time base, read from its label.
double secondsPerDivision(int timebaseIndex);
// Seconds between two samples of a channel in a two-channel frame at a time base.
double twoChannelSampleSeconds(int timebaseIndex);
// How many periods of a frequency a two-channel frame holds at a time base (all 256 samples).
double periodsPerFrame(double hertz, int timebaseIndex);

struct TimebaseChoice {
    int timebaseIndex = 8;
    // Even the slowest time base holds fewer than minPeriodsPerFrame periods: it is the one
    // chosen, and what is measured on it rests on less than two periods.
    bool fewPeriods = false;
};

// The fastest time base whose two-channel frame holds at least minPeriodsPerFrame periods.
TimebaseChoice timebaseFor(double hertz);

// The screen shows 256 of a frame's 512 display positions, a tenth of a division of time each.
inline constexpr double shownTimeDivisions = 25.6;
// How many periods the automatic set-up puts on the screen.
inline constexpr double minShownPeriods = 2.0;
inline constexpr double maxShownPeriods = 5.0;

// How many periods of a frequency the screen shows at a time base.
double periodsShown(double hertz, int timebaseIndex);
// The fastest time base that shows at least minShownPeriods. Neighbouring time bases differ by at
// most 2.5 times, so it shows at most maxShownPeriods, except past either end of the list (fewer
// than two periods below about 7.8 Hz, more than five above about 9.8 kHz).
TimebaseChoice timebaseShowing(double hertz);

// A device takes a new frame at most every 100 ms, or every acquisition time when that is longer:
// 512 display positions at the time base, 51.2 divisions of time (512 ms at 10 ms/div).
inline constexpr int minFrameIntervalMs = 100;
int frameIntervalMs(int timebaseIndex);

// What to do about one channel's gain after a frame. The converter's range is about 6.6
// divisions at every gain step (volts per division times amplification is 5 V throughout), so
// the step proposed for a signal around zero spans at most 6 of the display's 7 divisions, and,
// the steps being at most 2.5 times apart, at least 2.4 (4 or more for most signals).
struct GainDecision {
    int gainIndex = 0;     // the step to use from now on
    bool newFrame = false; // the frame at hand cannot be measured: set gainIndex, take another
    bool clipped = false;  // the frame at hand clips
    bool small = false;    // its swing is under smallSwingCounts
};

// The most sensitive gain step at which a frame with these extremes (counts at gainIndex) would
// not clip, keeping a tenth of the range in reserve for noise and for a signal that grows. A
// clipped frame only shows a lower bound of the signal's swing, so it is taken to be at least four
// times as large (that moves by two steps or more), and a frame at the least sensitive step stays
// there. A new frame is needed when the frame clips or is small and the proposed step differs.
GainDecision proposeGain(double minCount, double maxCount, int gainIndex, double zeroCount);

} // namespace vesk
