#pragma once

// What the exports write of a capture, whoever took it: each channel's samples in volts, its name,
// and the time between two samples. The writers are pure functions of it, so that a program
// without a window writes the same files as the oscilloscope screen.

#include "scope/scope_types.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace vesk {

struct ExportChannel {
    QString name; // "CH1"
    std::vector<double> volts;
};

struct ExportFrame {
    std::vector<ExportChannel> channels;
    double sampleInterval = 0; // seconds from one sample to the next

    // Samples per second in whole hertz (the time bases give whole rates; the rounding only
    // removes what 1 / interval leaves in the last binary digits).
    std::uint32_t sampleRate() const;
};

// The oscilloscope's held frame as it was captured: all samples of each channel that has any, in
// volts with the calibration and gain they were taken with, spaced as the trace CSV spaces them.
ExportFrame exportFrameOf(const ScopeState& state);

} // namespace vesk
