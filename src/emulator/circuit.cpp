#include "circuit.h"

#include "dsp/fft_utils.h"

#include <QStringList>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace vesk::emulator {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

constexpr double lowestHertz = 0.01;
constexpr double highestHertz = 1e7;
constexpr double lowestQ = 0.1;
constexpr double highestQ = 1000;

// One period of a waveform that is no sine, in this many points: harmonics up to the 511th.
constexpr int periodPoints = 1024;

// The circuit's steady-state output for the generator's settings, remembered while they stay.
class Ch2Path {
public:
    explicit Ch2Path(std::optional<Circuit> circuit) : circuit_(circuit) {}

    void operator()(const MockDataGenerator& generator, std::span<const double> angles,
                    std::span<double> volts) {
        for (std::size_t i = 0; i < angles.size(); ++i)
            volts[i] = at(generator, angles[i]);
    }

private:
    double at(const MockDataGenerator& generator, double angle) {
        if (!circuit_) // what the demo's CH2 sees
            return generator.outputVolts(angle + std::numbers::pi / 2) *
                   (generator.waveformType == 3 ? 1.0 : 0.5);
        if (circuit_->kind == Circuit::Kind::thru)
            return generator.outputVolts(angle);
        if (generator.waveformType == 0) {
            const std::complex<double> h = circuitResponse(*circuit_, generator.frequencyHz);
            return std::abs(h) * std::sin(angle + std::arg(h));
        }
        if (generator.waveformType == 3)
            return circuitResponse(*circuit_, 0).real() * generator.dcVolts;
        if (!std::isfinite(angle))
            return angle;
        const std::vector<double>& period = periodFor(generator);
        const double position =
            std::fmod(std::fmod(angle, twoPi) + twoPi, twoPi) / twoPi * periodPoints;
        const auto index = std::min(static_cast<int>(position), periodPoints - 1);
        const double fraction = position - index;
        return period[static_cast<std::size_t>(index)] * (1 - fraction) +
               period[static_cast<std::size_t>((index + 1) % periodPoints)] * fraction;
    }

    // One period of the output: the input's harmonics, each through the circuit. The input is
    // taken in the middle of each point's span, so that a square's jump falls between two points
    // where it belongs rather than half a point early (the harmonics are turned back by that half
    // point). The Lanczos factors keep a jump in the output from ringing where the harmonics stop.
    const std::vector<double>& periodFor(const MockDataGenerator& generator) {
        const int slot = generator.waveformType - 4;
        const QByteArray slotSamples =
            slot >= 0 && slot < static_cast<int>(generator.arbitrarySlots.size())
                ? generator.arbitrarySlots[static_cast<std::size_t>(slot)]
                : QByteArray();
        if (!period_.empty() && waveform_ == generator.waveformType &&
            hertz_ == generator.frequencyHz && slot_ == slotSamples)
            return period_;
        waveform_ = generator.waveformType;
        hertz_ = generator.frequencyHz;
        slot_ = slotSamples;

        std::vector<double> input(periodPoints);
        for (int m = 0; m < periodPoints; ++m)
            input[static_cast<std::size_t>(m)] =
                generator.outputVolts(twoPi * (m + 0.5) / periodPoints);
        std::vector<Complex> spectrum = FFTUtils::transform(input);
        const int half = periodPoints / 2;
        const std::complex<double> dc = circuitResponse(*circuit_, 0);
        spectrum[0] = {spectrum[0].re * dc.real(), 0};
        spectrum[static_cast<std::size_t>(half)] = Complex::zero();
        for (int k = 1; k < half; ++k) {
            const double x = std::numbers::pi * k / half;
            const std::complex<double> h = circuitResponse(*circuit_, k * generator.frequencyHz) *
                                           (std::sin(x) / x) * std::polar(1.0, -x / 2);
            const Complex& c = spectrum[static_cast<std::size_t>(k)];
            const Complex out{c.re * h.real() - c.im * h.imag(), c.re * h.imag() + c.im * h.real()};
            spectrum[static_cast<std::size_t>(k)] = out;
            spectrum[static_cast<std::size_t>(periodPoints - k)] = out.conjugate();
        }
        const std::vector<Complex> output = FFTUtils::inverseTransform(spectrum);
        period_.resize(periodPoints);
        for (int m = 0; m < periodPoints; ++m)
            period_[static_cast<std::size_t>(m)] = output[static_cast<std::size_t>(m)].re;
        return period_;
    }

    std::optional<Circuit> circuit_;
    std::vector<double> period_;
    int waveform_ = -1;
    double hertz_ = 0;
    QByteArray slot_;
};

// A frequency or Q of the circuit's text, or none when it is not a number within the bounds.
std::optional<double> within(const QString& text, double low, double high) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::complex<double> circuitResponse(const Circuit& circuit, double hertz) {
    const std::complex<double> j{0, 1};
    const double x = hertz / circuit.hertz;
    switch (circuit.kind) {
    case Circuit::Kind::thru:
        return 1;
    case Circuit::Kind::rcLowpass:
        return 1.0 / (1.0 + j * x);
    case Circuit::Kind::rcHighpass:
        return j * x / (1.0 + j * x);
    case Circuit::Kind::rlcBandpass:
        return j * x / circuit.q / (1 - x * x + j * x / circuit.q);
    }
    return 1;
}

std::variant<Circuit, QString> parseCircuit(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    const QString& name = parts.first();
    const QString frequencyWanted =
        QStringLiteral("--circuit %1 needs a frequency in hertz from %2 to %3, not \"%4\"");
    auto frequency = [&](const QString& value) -> std::variant<double, QString> {
        if (const auto hertz = within(value, lowestHertz, highestHertz))
            return *hertz;
        return frequencyWanted.arg(name).arg(lowestHertz).arg(highestHertz, 0, 'f', 0).arg(value);
    };
    Circuit circuit;
    if (name == QLatin1String("thru") && parts.size() == 1)
        return circuit;
    if ((name == QLatin1String("rc-lowpass") || name == QLatin1String("rc-highpass")) &&
        parts.size() == 2) {
        circuit.kind = name == QLatin1String("rc-lowpass") ? Circuit::Kind::rcLowpass
                                                           : Circuit::Kind::rcHighpass;
        const auto hertz = frequency(parts[1]);
        if (const auto* why = std::get_if<QString>(&hertz))
            return *why;
        circuit.hertz = std::get<double>(hertz);
        return circuit;
    }
    if (name == QLatin1String("rlc-bandpass") && parts.size() == 3) {
        circuit.kind = Circuit::Kind::rlcBandpass;
        const auto hertz = frequency(parts[1]);
        if (const auto* why = std::get_if<QString>(&hertz))
            return *why;
        circuit.hertz = std::get<double>(hertz);
        const auto q = within(parts[2], lowestQ, highestQ);
        if (!q)
            return QStringLiteral("--circuit rlc-bandpass needs a Q from %1 to %2, not \"%3\"")
                .arg(lowestQ)
                .arg(highestQ)
                .arg(parts[2]);
        circuit.q = *q;
        return circuit;
    }
    return QStringLiteral("--circuit must be thru, rc-lowpass:FC, rc-highpass:FC or "
                          "rlc-bandpass:F0:Q, not \"%1\"")
        .arg(text);
}

void connectCh2(MockDataGenerator& generator, const std::optional<Circuit>& circuit,
                double skewSamples) {
    auto path = std::make_shared<Ch2Path>(circuit);
    generator.ch2Response = [path](const MockDataGenerator& source, std::span<const double> angles,
                                   std::span<double> volts) { (*path)(source, angles, volts); };
    generator.ch2DelaySamples = skewSamples;
}

} // namespace vesk::emulator
