// The status record reader against arbitrary JSON: a record is read whole or not at all, and what
// it applies keeps the state usable (channel selection 0..2, finite non-zero gains, a generator
// level within 0..5 V).
#include "device/status_record.h"
#include "scope/status_sync.h"

#include <QJsonDocument>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonObject record = QJsonDocument::fromJson(bytes).object();
    vesk::ScopeState state;
    vesk::DeviceParams params;
    try {
        params = vesk::readDeviceParams(record.value(QLatin1String("params")).toObject());
    } catch (const std::runtime_error&) {
        return 0; // nothing was read, so nothing can be applied
    }
    vesk::applyDeviceStatus(state, params);
    if (const auto volts = params.dcVolts(); volts && !(*volts >= 0 && *volts <= 5))
        std::abort();
    if (state.channelSelection != vesk::ChannelSelection::both &&
        state.channelSelection != vesk::ChannelSelection::ch1 &&
        state.channelSelection != vesk::ChannelSelection::ch2)
        std::abort();
    for (const auto* c : {&state.ch1Calibration, &state.ch2Calibration})
        if (!std::isfinite(c->voltsPerCount) || c->voltsPerCount == 0 ||
            !std::isfinite(c->boardGain) || c->boardGain == 0 || !std::isfinite(c->zeroCount))
            std::abort();
    if (state.ch1ScaleIndex < 0 || state.ch1ScaleIndex > 7 || state.timebaseIndex < 0 ||
        state.timebaseIndex > 8)
        std::abort();
    return 0;
}
