#pragma once

// What a frequency-response sweep measures: its frequencies, how many frames each point averages
// and which input sees the stimulus; and the phase of its points made continuous along it.

#include "response/response_point.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace vesk {

// Which input carries the signal going into the circuit and which the circuit's answer.
enum class ChannelRoles {
    stimulusCh1, // CH1 at the circuit's input, CH2 at its output
    stimulusCh2,
};

struct SweepSettings {
    double startHz = 10;
    double stopHz = 10000;
    int points = 50;
    int framesPerPoint = 1;
    ChannelRoles roles = ChannelRoles::stimulusCh1;
    bool operator==(const SweepSettings&) const = default;
};

inline constexpr int minSweepPoints = 2;
inline constexpr int maxSweepPoints = 1000;
inline constexpr int maxFramesPerPoint = 64;

// Why the settings cannot be swept (in the user's language), or none.
std::optional<QString> sweepSettingsProblem(const SweepSettings& settings);

// The points' frequencies, spaced evenly on a logarithmic scale from start to stop, both
// included; empty for settings that cannot be swept.
std::vector<double> sweepFrequencies(const SweepSettings& settings);

// The phase of a point measured after `previous` (-180 to 180 degrees as measured), moved by whole
// turns to lie within half a turn of it: a response turns its phase gradually, so a jump of
// almost a turn between neighbours is the angle's wrap and not the circuit.
double unwrapPhase(double phaseDeg, double previousDeg);

} // namespace vesk
