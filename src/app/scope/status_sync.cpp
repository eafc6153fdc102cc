#include "scope/status_sync.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vesk {

namespace {

// The value under the key as a number, or none when missing or null.
std::optional<double> number(const QJsonObject& params, const char* key) {
    const QJsonValue v = params.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        throw std::runtime_error(std::string("\"") + key + "\" is not a number");
    return v.toDouble();
}

// Whole numbers drop their fraction, as the device's records may carry 3.0 for 3.
std::optional<int> whole(const QJsonObject& params, const char* key) {
    const auto v = number(params, key);
    if (!v)
        return std::nullopt;
    if (!std::isfinite(*v) || std::fabs(*v) > 2e9)
        throw std::runtime_error(std::string("\"") + key + "\" is out of range");
    return static_cast<int>(std::trunc(*v));
}

std::optional<int> gainIndex(std::optional<int> pga) {
    if (!pga)
        return std::nullopt;
    const int index = (*pga >> 4) & 0x0F;
    return index <= 7 ? std::optional<int>(index) : std::nullopt;
}

} // namespace

void applyDeviceStatus(ScopeState& state, const QJsonObject& params) {
    if (const auto v = number(params, "frequency_hz"))
        state.generatorFrequency = *v;
    if (const auto v = whole(params, "waveform_type"))
        state.generatorWaveform = *v;
    if (const auto v = number(params, "waveform_dc_value"))
        state.generatorDcLevel = std::clamp(*v / 256 * 5, 0.0, 5.0);
    if (const auto v = whole(params, "scope_channel"))
        state.channelSelection = *v;
    if (const auto v = whole(params, "sampling_rate"))
        if (const auto index = indexOf(samplingRateCodes, *v))
            state.timebaseIndex = *index;
    if (const auto v = number(params, "ch0_truezero"))
        state.ch1Calibration.zeroCount = *v;
    if (const auto v = number(params, "ch0_gainA"))
        state.ch1Calibration.voltsPerCount = *v;
    if (const auto v = number(params, "ch0_boardgain"))
        state.ch1Calibration.boardGain = *v;
    if (const auto v = number(params, "ch1_truezero"))
        state.ch2Calibration.zeroCount = *v;
    if (const auto v = number(params, "ch1_gainA"))
        state.ch2Calibration.voltsPerCount = *v;
    if (const auto v = number(params, "ch1_boardgain"))
        state.ch2Calibration.boardGain = *v;
    if (const auto index = gainIndex(whole(params, "pga_ch1")))
        state.ch1ScaleIndex = *index;
    if (const auto index = gainIndex(whole(params, "pga_ch2")))
        state.ch2ScaleIndex = *index;
}

} // namespace vesk
