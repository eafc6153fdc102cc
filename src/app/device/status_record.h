#pragma once

// The "params" of the device's status record: what the generator plays, which channels the
// oscilloscope sends, its sample rate, the converter's calibration and the gain of each channel.

#include "device/instrument_values.h"

#include <QJsonObject>

#include <optional>

namespace vesk {

// Every field is none when the record leaves it out (or holds null).
struct DeviceParams {
    std::optional<double> frequency;
    std::optional<double> dcValue; // the generator's DC level in steps of 5 V / 256
    std::optional<int> waveform;
    std::optional<int> channel; // 0, 1 or 2
    std::optional<int> samplingRate;
    std::optional<int> ch1Pga, ch2Pga;
    std::optional<double> ch1Zero, ch1Gain, ch1BoardGain, ch2Zero, ch2Gain, ch2BoardGain;

    // The generator's DC level in volts, within 0 to 5 V.
    std::optional<double> dcVolts() const;
    // The gain index a PGA value selects (its upper nibble); none when it is out of the table.
    static std::optional<int> gainIndex(std::optional<int> pga);
    static std::optional<GainStep> gainStep(std::optional<int> pga);
    // The settings the codes stand for; none where the record leaves a code out or holds one that
    // stands for nothing.
    std::optional<Waveform> playedWaveform() const;
    std::optional<ChannelSelection> channelSelection() const;
    std::optional<Timebase> timebase() const;
};

// Reads and checks the whole record: a value that is not a finite number, a channel selection
// other than 0, 1 or 2, or a zero gain or board gain throws std::runtime_error, so that a bad
// record is never applied halfway.
DeviceParams readDeviceParams(const QJsonObject& params);

} // namespace vesk
