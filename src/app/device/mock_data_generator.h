#pragma once

// The simulated instrument's signal model: it keeps the settings that control commands would change
// on a real device and answers trace, status and DC requests in the device's own formats.

#include <QByteArray>
#include <QJsonObject>

#include <cstdint>

namespace vesk {

class MockDataGenerator {
public:
    static constexpr double voltsPerCountAtUnitGain = 0.00805664057; // 0.00073242187 x 11

    MockDataGenerator() = default;

    int waveformType = 0; // waveform code
    double frequencyHz = 1000.0;
    int sampleRateIndex = 4; // code 20, "400us"
    int scopeChannel = 0;    // only reported back
    double dcVolts = 0.0;
    int ch1GainIndex = 2; // pot value 5
    int ch2GainIndex = 2;
    double phase = 0.0; // radians; +0.1 per frame, kept within one turn

    // Selects a sample-rate code; an unknown code changes nothing.
    void setSamplingRate(int code);
    // Selects a pot value for channel 1 or 2; an unknown value or channel changes nothing.
    void setVerticalScale(int channel, int potValue);

    // One 1024-byte frame of kind 0 (both channels interleaved) with fresh noise.
    QByteArray generateTrace();
    QJsonObject getSystemStatus() const;
    QJsonObject getDCData();

private:
    double uniform(); // [0, 1) with 53-bit resolution
};

} // namespace vesk
