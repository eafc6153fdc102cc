#pragma once

// A circuit between the emulated generator and CH2, so that the frequency response of something
// can be measured without the instrument: CH1 stays the generator's signal, CH2 is the circuit's
// steady-state response to it. A sine's response is exact; another waveform's is the sum of its
// harmonics' responses.

#include "device/mock_data_generator.h"

#include <QString>

#include <complex>
#include <optional>
#include <variant>

namespace vesk::emulator {

struct Circuit {
    enum class Kind { thru, rcLowpass, rcHighpass, rlcBandpass };
    Kind kind = Kind::thru;
    double hertz = 0; // the corner frequency, or the band-pass's centre
    double q = 0;     // the band-pass's quality factor
    bool operator==(const Circuit&) const = default;
};

// Output over input at a frequency, as phasors of sin(wt + phase): a low-pass at its corner
// gives 1/sqrt(2) at -45 degrees.
std::complex<double> circuitResponse(const Circuit& circuit, double hertz);

// "thru", "rc-lowpass:FC", "rc-highpass:FC" or "rlc-bandpass:F0:Q", frequencies in hertz; the
// one-line reason otherwise, naming the option.
std::variant<Circuit, QString> parseCircuit(const QString& text);

// Makes CH2 of the generator the circuit's response (none: the demo's CH2, the generator at half
// amplitude a quarter period ahead), its samples taken skewSamples later than CH1's.
void connectCh2(MockDataGenerator& generator, const std::optional<Circuit>& circuit,
                double skewSamples);

} // namespace vesk::emulator
