#pragma once

// The simulated instrument's signal model: it keeps the settings that control commands would change
// on a real device and answers trace, status and DC requests in the device's own formats.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace vesk {

class MockDataGenerator {
public:
    static constexpr double voltsPerCountAtUnitGain = 0.00805664057; // 0.00073242187 x 11

    MockDataGenerator();

    int waveformType = 0; // waveform code
    double frequencyHz = 1000.0;
    int sampleRateIndex = 4; // code 20, "400us"
    int scopeChannel = 0;    // only reported back
    double dcVolts = 0.0;
    int ch1GainIndex = 2; // pot value 5
    int ch2GainIndex = 2;
    double phase = 0.0; // radians; +0.1 per frame, kept within one turn

    // What the status record says the device is. The demo's own words unless a host of the
    // simulation (the device emulator) names another device.
    QString serialNumber = QStringLiteral("DEMO-MODE-123");
    QString firmwareVersion = QStringLiteral("0.9.9-DEMO");

    // The four arbitrary slots of 256 samples (0 to 255, 128 the zero line). The demo stores them
    // but plays every arbitrary code flat; with playsArbitrarySlots the selected slot is played
    // as one period of the waveform, as a device does.
    std::array<QByteArray, 4> arbitrarySlots;
    bool playsArbitrarySlots = false;

    // How long a calibration runs; 0 (the demo) is a device without one, whose status record
    // never mentions calibration.
    int calibrationMs = 0;
    // Starts a calibration at nowMs (milliseconds of the caller's clock); false when the device
    // has none or one is already running.
    bool startCalibration(std::int64_t nowMs);
    bool calibrationInProgress(std::int64_t nowMs) const;

    // Noise on every sample of both channels: uniform within this many counts either way.
    double noiseCounts = 5.0;
    // What a host of the simulation puts between the generator and CH2 (the device emulator's
    // circuits): given the generator and the phase of each of CH2's samples (radians, one turn a
    // period of the waveform), it writes the volts that reach CH2 then. None (the demo): CH2 sees
    // the generator's signal at half amplitude, a quarter period ahead.
    using Ch2Response =
        std::function<void(const MockDataGenerator& generator, std::span<const double> angles,
                           std::span<double> volts)>;
    Ch2Response ch2Response;
    // With a ch2Response: how much later than CH1's sample CH2's sample of the same index is
    // taken, in samples.
    double ch2DelaySamples = 0;
    // The generator's output at a phase (radians, one turn a period): the volts that reach CH1.
    double outputVolts(double angle) const;

    // Selects a sample-rate code; an unknown code changes nothing.
    void setSamplingRate(int code);
    // Selects a pot value for channel 1 or 2; an unknown value or channel changes nothing.
    void setVerticalScale(int channel, int potValue);

    // One 1024-byte frame of kind 0 (both channels interleaved) with fresh noise.
    QByteArray generateTrace();
    QJsonObject getSystemStatus() const;
    // The status record of a device with a calibration: the same record and whether one runs.
    QJsonObject getSystemStatus(std::int64_t nowMs) const;
    QJsonObject getDCData();

private:
    double uniform(); // [0, 1) with 53-bit resolution
    double waveformValue(double sine, double angle) const;

    std::optional<std::int64_t> calibrationEndsMs_;
};

} // namespace vesk
