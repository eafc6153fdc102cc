#include "device/mock_data_generator.h"

#include "device/scope_tables.h"

#include <QJsonValue>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace vesk {

namespace {

constexpr std::array<double, 9> msPerDivision{0.02, 0.04, 0.1, 0.2, 0.4, 1.0, 2.0, 4.0, 10.0};

// One engine per process, seeded from the system's entropy: every frame's noise must differ, in
// this run and the next.
std::mt19937_64& engine() {
    static std::mt19937_64 generator{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    return generator;
}

// The waveform's value at a phase whose sine is `sine`.
double shape(int waveform, double sine) {
    switch (waveform) {
    case 0:
        return sine;
    case 1:
        return std::asin(std::clamp(sine, -1.0, 1.0)) * 0.6366197723675814;
    case 2:
        return sine >= 0 ? 1.0 : -1.0;
    case 3:
        return 1.0;
    default:
        return 0.0; // arbitrary slots, unless the generator plays them
    }
}

} // namespace

MockDataGenerator::MockDataGenerator() {
    // Mid-scale: the generator's zero line until a waveform is stored.
    arbitrarySlots.fill(QByteArray(256, char(128)));
}

double MockDataGenerator::uniform() {
    return static_cast<double>(engine()() >> 11) * 0x1.0p-53;
}

double MockDataGenerator::waveformValue(double sine, double angle) const {
    const int slot = waveformType - 4;
    if (!playsArbitrarySlots || slot < 0 || slot >= static_cast<int>(arbitrarySlots.size()))
        return shape(waveformType, sine);
    if (!std::isfinite(angle))
        return std::numeric_limits<double>::quiet_NaN();
    const QByteArray& samples = arbitrarySlots[static_cast<std::size_t>(slot)];
    if (samples.isEmpty())
        return 0.0;
    // One turn of the phase is one pass through the slot.
    const double turn = 2 * std::numbers::pi;
    const double fraction = std::fmod(std::fmod(angle, turn) + turn, turn) / turn;
    const auto index =
        std::min<qsizetype>(static_cast<qsizetype>(fraction * samples.size()), samples.size() - 1);
    return (static_cast<unsigned char>(samples[index]) - 128) / 128.0;
}

double MockDataGenerator::outputVolts(double angle) const {
    return waveformValue(std::sin(angle), angle) * (waveformType == 3 ? dcVolts : 1.0);
}

bool MockDataGenerator::startCalibration(std::int64_t nowMs) {
    if (calibrationMs <= 0 || calibrationInProgress(nowMs))
        return false;
    calibrationEndsMs_ = nowMs + calibrationMs;
    return true;
}

bool MockDataGenerator::calibrationInProgress(std::int64_t nowMs) const {
    return calibrationEndsMs_ && nowMs < *calibrationEndsMs_;
}

void MockDataGenerator::setSamplingRate(int code) {
    if (const auto index = indexOf(samplingRateCodes, code))
        sampleRateIndex = *index;
}

void MockDataGenerator::setVerticalScale(int channel, int potValue) {
    const auto index = indexOf(potGainTable, potValue);
    if (!index)
        return;
    if (channel == 1)
        ch1GainIndex = *index;
    else if (channel == 2)
        ch2GainIndex = *index;
}

QByteArray MockDataGenerator::generateTrace() {
    const double m =
        sampleRateIndex >= 0 && sampleRateIndex < static_cast<int>(msPerDivision.size())
            ? msPerDivision[static_cast<std::size_t>(sampleRateIndex)]
            : 1.0;
    const double cycles = frequencyHz * 0.0512 * 2 * m;
    const double amplitude = waveformType == 3 ? dcVolts : 1.0;
    auto pot = [](int index) {
        return index >= 0 && index < static_cast<int>(potGainTable.size())
                   ? potGainTable[static_cast<std::size_t>(index)]
                   : 1;
    };
    const double c1 = pot(ch1GainIndex) / voltsPerCountAtUnitGain;
    const double c2 = pot(ch2GainIndex) / voltsPerCountAtUnitGain;
    const double h = waveformType == 3 ? 1.0 : 0.5;
    // Kept within one turn: the sine of a large angle loses precision (and time) as the demo runs.
    phase = std::remainder(phase + 0.1, 2 * std::numbers::pi);

    // The time axis spans 512 points, but only the first 256 of each channel fit the interleaved
    // frame, so the rest is never computed.
    std::array<double, 256> ch1{};
    std::array<double, 256> ch2{};
    // The phase of point i is phase + i x step; its sine and cosine (the second channel is a
    // quarter turn ahead) come from turning a unit vector by the step, not from 512 sine calls.
    const double step = cycles * 2 * std::numbers::pi / 511.0;
    const double turnSin = std::sin(step), turnCos = std::cos(step);
    double sine = std::sin(phase), cosine = std::cos(phase);
    if (!std::isfinite(step))
        sine = cosine = std::numeric_limits<double>::quiet_NaN(); // no phase at all, as below
    std::array<double, 256> ch2Volts{};
    if (ch2Response) {
        std::array<double, 256> angles{};
        for (int i = 0; i < 256; ++i)
            angles[static_cast<std::size_t>(i)] = phase + (i + ch2DelaySamples) * step;
        ch2Response(*this, angles, ch2Volts);
    }
    const double noiseSpan = 2 * noiseCounts;
    for (int i = 0; i < 256; ++i) {
        const double noise1 = (uniform() - 0.5) * noiseSpan;
        const double noise2 = (uniform() - 0.5) * noiseSpan;
        const double angle = phase + i * step;
        const double v1 = waveformValue(sine, angle) * amplitude * c1 + 2048 + noise1;
        const double v2 =
            ch2Response ? ch2Volts[static_cast<std::size_t>(i)] * c2 + 2048 + noise2
                        : waveformValue(cosine, angle + std::numbers::pi / 2) * amplitude * c2 * h +
                              2048 + noise2;
        const double turnedSine = sine * turnCos + cosine * turnSin;
        cosine = cosine * turnCos - sine * turnSin;
        sine = turnedSine;
        // A non-finite value (a frequency or level set to inf or nan) reads as the zero level:
        // converting it to an integer would be undefined.
        ch1[static_cast<std::size_t>(i)] = std::isfinite(v1) ? std::clamp(v1, 0.0, 4095.0) : 2048;
        ch2[static_cast<std::size_t>(i)] = std::isfinite(v2) ? std::clamp(v2, 0.0, 4095.0) : 2048;
    }

    QByteArray frame(1024, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(frame.data());
    for (int j = 0; j < 512; ++j) {
        const auto k = static_cast<std::size_t>(j / 2);
        auto word = static_cast<std::uint16_t>(std::round(j % 2 == 0 ? ch1[k] : ch2[k]));
        if (j == 0)
            word &= 0x0FFF; // frame kind 0
        out[2 * j] = static_cast<unsigned char>(word & 0xFF);
        out[2 * j + 1] = static_cast<unsigned char>(word >> 8);
    }
    return frame;
}

QJsonObject MockDataGenerator::getSystemStatus() const {
    const int code =
        sampleRateIndex >= 0 && sampleRateIndex < static_cast<int>(samplingRateCodes.size())
            ? samplingRateCodes[static_cast<std::size_t>(sampleRateIndex)]
            : samplingRateCodes[4];
    QJsonObject params{
        {"frequency_hz", frequencyHz},
        {"waveform_type", waveformType},
        {"scope_channel", scopeChannel},
        {"sampling_rate", code},
        {"pga_ch1", ch1GainIndex * 16},
        {"pga_ch2", ch2GainIndex * 16},
        {"waveform_dc_value", dcVolts / 5 * 256},
        {"ch0_truezero", 2048.0},
        {"ch1_truezero", 2048.0},
        {"ch0_gainA", 0.00073242187},
        {"ch1_gainA", 0.00073242187},
        {"ch0_boardgain", 11.0},
        {"ch1_boardgain", 11.0},
    };
    return QJsonObject{
        {"serial_number", serialNumber}, {"firmware_version", firmwareVersion}, {"params", params}};
}

QJsonObject MockDataGenerator::getSystemStatus(std::int64_t nowMs) const {
    QJsonObject status = getSystemStatus();
    if (calibrationMs > 0)
        status.insert(QStringLiteral("calibration_in_progress"), calibrationInProgress(nowMs));
    return status;
}

QJsonObject MockDataGenerator::getDCData() {
    const double u1 = uniform();
    const double u2 = uniform();
    const double u3 = uniform();
    return QJsonObject{{"ch0_true_v", 3.3 + u1 * 0.1},
                       {"ch1_true_v", 1.2 + u2 * 0.05},
                       {"resistance_true_r", 1000 + u3 * 10}};
}

} // namespace vesk
