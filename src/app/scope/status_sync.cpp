#include "scope/status_sync.h"

namespace vesk {

namespace {

template <class T> void assign(T& field, const std::optional<T>& value) {
    if (value)
        field = *value;
}

} // namespace

void applyDeviceStatus(ScopeState& state, const DeviceParams& f) {
    assign(state.channelSelection, f.channel);
    if (f.samplingRate)
        if (const auto index = indexOf(samplingRateCodes, *f.samplingRate))
            state.timebaseIndex = *index;
    assign(state.ch1Calibration.zeroCount, f.ch1Zero);
    assign(state.ch1Calibration.voltsPerCount, f.ch1Gain);
    assign(state.ch1Calibration.boardGain, f.ch1BoardGain);
    assign(state.ch2Calibration.zeroCount, f.ch2Zero);
    assign(state.ch2Calibration.voltsPerCount, f.ch2Gain);
    assign(state.ch2Calibration.boardGain, f.ch2BoardGain);
    assign(state.ch1ScaleIndex, DeviceParams::gainIndex(f.ch1Pga));
    assign(state.ch2ScaleIndex, DeviceParams::gainIndex(f.ch2Pga));
}

} // namespace vesk
