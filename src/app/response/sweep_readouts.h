#pragma once

// What a frequency-response curve says in a few numbers: the gain of its pass band, where it has
// fallen by 3 dB, how steeply it falls beyond, a resonance's peak and Q, and where the phase
// passes a quarter turn. Frequencies between two points are interpolated linearly in dB (or
// degrees) over the logarithm of the frequency, the scale on which such curves are straight.

#include "response/response_point.h"

#include <optional>
#include <span>
#include <vector>

namespace vesk {

struct ResponsePeak {
    double frequencyHz = 0;
    double gainDb = 0;
    std::optional<double> q; // the peak's frequency over its -3 dB width, when both sides fall
};

struct PhaseCrossing {
    double frequencyHz = 0;
    double degrees = 0; // -90 or +90
};

struct SweepReadouts {
    std::optional<double> passbandGainDb;
    // Where the gain is 3 dB under the pass band's: one corner for a low- or high-pass, two for a
    // band-pass (ascending); none when the curve does not fall that far within the sweep.
    std::vector<double> cornersHz;
    // dB per decade beyond the (upper) corner, away from the pass band.
    std::optional<double> slopeDbPerDecade;
    std::optional<ResponsePeak> peak;
    std::optional<PhaseCrossing> phaseCrossing;
};

// Of points in ascending frequency with their phase unwrapped; nothing of fewer than two.
SweepReadouts readSweep(std::span<const ResponsePoint> points);

} // namespace vesk
