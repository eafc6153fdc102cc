#include "scope/status_sync.h"

namespace vesk {

namespace {

template <class T> void assign(T& field, const std::optional<T>& value) {
    if (value)
        field = *value;
}

} // namespace

void applyDeviceStatus(ScopeState& state, const DeviceParams& f) {
    assign(state.channelSelection, f.channelSelection());
    if (const auto timebase = f.timebase())
        state.timebaseIndex = timebase->index();
    assign(state.ch1Calibration.zeroCount, f.ch1Zero);
    assign(state.ch1Calibration.voltsPerCount, f.ch1Gain);
    assign(state.ch1Calibration.boardGain, f.ch1BoardGain);
    assign(state.ch2Calibration.zeroCount, f.ch2Zero);
    assign(state.ch2Calibration.voltsPerCount, f.ch2Gain);
    assign(state.ch2Calibration.boardGain, f.ch2BoardGain);
    if (const auto step = DeviceParams::gainStep(f.ch1Pga))
        state.ch1ScaleIndex = step->index();
    if (const auto step = DeviceParams::gainStep(f.ch2Pga))
        state.ch2ScaleIndex = step->index();
}

} // namespace vesk
