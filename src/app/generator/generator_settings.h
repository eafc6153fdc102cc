#pragma once

#include "device/instrument_values.h"

namespace vesk {

// What the generator plays.
struct GeneratorSettings {
    Waveform waveform = Waveform::sine;
    double frequency = 1000.0;
    double dcLevel = 0.0; // volts
    bool operator==(const GeneratorSettings&) const = default;
};

} // namespace vesk
