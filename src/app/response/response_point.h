#pragma once

// One point of a frequency response: the gain and phase of CH2 against CH1 at the generator's
// frequency, measured on two-channel frames as the device took them (see sine_fit.h for why it
// is a fit), with its uncertainty and the flags that say how far to trust it. A point is always
// measured; what went wrong is said in its flags, never by leaving it out.

#include "device/trace_frame.h"
#include "signal/channel_calibration.h"

#include <array>
#include <complex>
#include <span>
#include <string_view>
#include <vector>

namespace vesk {

struct PointFlags {
    bool clipCh1 = false;
    bool clipCh2 = false;
    bool smallCh1 = false; // the fitted swing is under smallSwingCounts
    bool smallCh2 = false;
    bool notSine = false;    // the residual is too large for a sine at this frequency
    bool fewPeriods = false; // even the slowest time base holds fewer than two periods

    bool any() const { return clipCh1 || clipCh2 || smallCh1 || smallCh2 || notSine || fewPeriods; }
    PointFlags& operator|=(const PointFlags& o);
    bool operator==(const PointFlags&) const = default;
};

// "clip-ch1", "clip-ch2", "small-ch1", "small-ch2", "not-sine", "few-periods", in that order.
std::vector<std::string_view> flagNames(const PointFlags& flags);

struct ChannelSetting {
    ChannelCalibration calibration;
    int gainIndex = 2; // index into potGainTable
};

// How a frame was taken.
struct FrameSettings {
    double frequencyHz = 1000;
    int timebaseIndex = 4; // index into samplingRateCodes
    ChannelSetting ch1, ch2;
    // How much later than CH1's sample CH2's sample of the same index is taken, in samples.
    double ch2DelaySamples = 0;
    // CH2's gain over CH1's beyond what their calibrations say (what a through connection reads).
    double ch2GainRatio = 1;
};

struct ChannelReading {
    double amplitudeVolts = 0;
    double offsetVolts = 0;
    double phaseRad = 0;         // of amplitude x sin(w t + phase), t from the frame's middle
    double peakToPeakCounts = 0; // of the fitted sine
    double residualRmsCounts = 0;
};

struct FrameMeasurement {
    ChannelReading ch1, ch2;
    std::complex<double> ratio; // CH2 over CH1 as phasors
    double lnGainSd = 0;        // of |ratio|, relative to it
    double phaseSd = 0;         // radians
    PointFlags flags;
};

FrameMeasurement measureFrame(const TwoChannelSamples& frame, const FrameSettings& settings);

struct ResponsePoint {
    double frequencyHz = 0;
    double gainDb = 0;
    double phaseDeg = 0; // -180 to 180; unwrapping along a sweep is the sweep's
    double gainSdDb = 0; // one standard deviation
    double phaseSdDeg = 0;
    PointFlags flags; // of every frame
    int frames = 0;
    // Where it was measured: the time base, and the gain steps of CH1 and CH2 (the inputs,
    // whichever carries the stimulus) of its last frame.
    int timebaseIndex = 0;
    std::array<int, 2> gainIndex{};
    // A value that could not be measured (NaN) equals another such value: a kept point reads back
    // as the same point.
    bool operator==(const ResponsePoint& o) const;
};

// The frames of one point averaged as complex ratios: an average of angles would break where they
// wrap at 180 degrees and would weigh a frame lost in noise like a clean one.
ResponsePoint combineFrames(double frequencyHz, std::span<const FrameMeasurement> frames);

} // namespace vesk
