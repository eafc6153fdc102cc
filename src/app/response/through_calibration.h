#pragma once

// What a sweep with both inputs wired to the generator says about the inputs themselves: how much
// CH2's gain differs from CH1's at each gain step, and how much later than CH1 the device samples
// CH2 in a two-channel frame. Both inputs see the same signal, so whatever gain and phase such a
// sweep reads is the instrument's own, and later sweeps divide it out.
//
// Why a time offset and not a phase per frequency: the two channels of a frame are sampled one
// after the other by the same converter, so CH2 is late by a fixed part of a sample at every time
// base. Measured in samples it turns into a phase of 360 x f x offset x sample time at any
// frequency and time base, also at those the calibration sweep never visited.

#include "response/response_point.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <span>
#include <variant>

namespace vesk {

struct ThroughCalibration {
    // How much later than CH1's sample CH2's sample of the same index is taken, in samples.
    double skewSamples = 0;
    // CH2's gain over CH1's in dB, by the gain step (index into potGainTable) both were at.
    std::map<int, double> gainRatioDb;
    QDateTime date; // when it was measured, UTC

    // CH2's gain over CH1's (as a factor) for a frame taken at these steps. Where the steps
    // differ, a through connection cannot tell one input's step-to-step error from the other's
    // (it shows both the same signal at one step), so the two steps' ratios are averaged in dB;
    // a step that was not calibrated counts as the other's, and 1 where neither was.
    double gainRatio(int ch1Step, int ch2Step) const;
    bool operator==(const ThroughCalibration&) const = default;
};

// The settings of a frame (CH1 and CH2 as the inputs, whichever is the stimulus) corrected for
// the inputs' differences.
void correctFor(const ThroughCalibration& calibration, FrameSettings& settings);

// A through connection reads within these of 0 dB and of a time offset at every point; more says
// that the inputs are not both on the generator (or one is on another signal).
inline constexpr double maxThroughGainDb = 1.0;
inline constexpr double maxThroughPhaseResidualDeg = 3.0;
// Fewer clean points than this are too few to judge that by.
inline constexpr int minThroughPoints = 3;
// The largest time offset taken for one: the channels of a frame are sampled within a sample of
// each other, and at a few samples the fastest points' phases near half a turn, where they could
// no longer tell the offset from whole turns.
inline constexpr double maxSkewSamples = 4.0;

// The calibration from a sweep's points (CH1 the stimulus), measured uncorrected; or why the
// points do not make one, in the user's language. Flagged points (clipped, too small, not a sine)
// are left out; the time offset is the median of what each clean point's phase says, so that a
// point disturbed by a glitch does not move it.
std::variant<ThroughCalibration, QString>
deriveThroughCalibration(std::span<const ResponsePoint> points, const QDateTime& date);

} // namespace vesk
