#include "device/status_record.h"

#include "device/scope_tables.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace vesk {

namespace {

[[noreturn]] void reject(const char* key, const char* why) {
    throw std::runtime_error(std::string("\"") + key + "\" " + why);
}

// The value under the key as a number, or none when missing or null.
std::optional<double> number(const QJsonObject& params, const char* key) {
    const QJsonValue v = params.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        reject(key, "is not a number");
    if (!std::isfinite(v.toDouble()))
        reject(key, "is not finite");
    return v.toDouble();
}

// Whole numbers drop their fraction, as the device's records may carry 3.0 for 3.
std::optional<int> whole(const QJsonObject& params, const char* key) {
    const auto v = number(params, key);
    if (!v)
        return std::nullopt;
    if (std::fabs(*v) > 2e9)
        reject(key, "is out of range");
    return static_cast<int>(std::trunc(*v));
}

// A calibration factor: a division by it (or by a product with it) follows, so zero is refused.
std::optional<double> factor(const QJsonObject& params, const char* key) {
    const auto v = number(params, key);
    if (v && *v == 0)
        reject(key, "is zero");
    return v;
}

} // namespace

std::optional<double> DeviceParams::dcVolts() const {
    if (!dcValue)
        return std::nullopt;
    return std::clamp(*dcValue / 256 * 5, 0.0, 5.0);
}

std::optional<int> DeviceParams::gainIndex(std::optional<int> pga) {
    if (!pga)
        return std::nullopt;
    const int index = (*pga >> 4) & 0x0F;
    return index <= 7 ? std::optional<int>(index) : std::nullopt;
}

std::optional<GainStep> DeviceParams::gainStep(std::optional<int> pga) {
    const auto index = gainIndex(pga);
    return index ? GainStep::fromIndex(*index) : std::nullopt;
}

std::optional<Waveform> DeviceParams::playedWaveform() const {
    return waveform ? waveformOfCode(*waveform) : std::nullopt;
}

std::optional<ChannelSelection> DeviceParams::channelSelection() const {
    return channel ? channelSelectionOfCode(*channel) : std::nullopt;
}

std::optional<Timebase> DeviceParams::timebase() const {
    return samplingRate ? timebaseOfCode(*samplingRate) : std::nullopt;
}

DeviceParams readDeviceParams(const QJsonObject& params) {
    DeviceParams f;
    f.frequency = number(params, "frequency_hz");
    f.waveform = whole(params, "waveform_type");
    f.dcValue = number(params, "waveform_dc_value");
    f.channel = whole(params, "scope_channel");
    if (f.channel && (*f.channel < 0 || *f.channel > 2))
        reject("scope_channel", "is not 0, 1 or 2");
    f.samplingRate = whole(params, "sampling_rate");
    f.ch1Zero = number(params, "ch0_truezero");
    f.ch1Gain = factor(params, "ch0_gainA");
    f.ch1BoardGain = factor(params, "ch0_boardgain");
    f.ch2Zero = number(params, "ch1_truezero");
    f.ch2Gain = factor(params, "ch1_gainA");
    f.ch2BoardGain = factor(params, "ch1_boardgain");
    f.ch1Pga = whole(params, "pga_ch1");
    f.ch2Pga = whole(params, "pga_ch2");
    return f;
}

} // namespace vesk
