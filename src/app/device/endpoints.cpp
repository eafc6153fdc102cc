#include "device/endpoints.h"

#include "common/number_format.h"
#include "device/scope_tables.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>

namespace vesk {

namespace {

using Form = ControlEndpoint::Form;

// The generator's range as a device checks it (the generator panel offers less of it).
constexpr double lowestFrequencyHz = 0.1;
constexpr double highestFrequencyHz = 20000.0;
constexpr double highestDcVolts = 5.0;

constexpr std::array<ControlEndpoint, 7> table{{
    {Control::waveform,
     QLatin1String("/api/v1/generator/waveform"),
     QLatin1String("value"),
     Form::whole,
     {},
     0,
     arbitraryWaveformCode(3)},
    {Control::frequency,
     QLatin1String("/api/v1/generator/frequency"),
     QLatin1String("frequency"),
     Form::shortest,
     {},
     lowestFrequencyHz,
     highestFrequencyHz},
    {Control::dcLevel,
     QLatin1String("/api/v1/generator/dc"),
     QLatin1String("dc"),
     Form::twoDecimals,
     {},
     0,
     highestDcVolts},
    {Control::channelSelection,
     QLatin1String("/api/v1/scope/channel"),
     QLatin1String("value"),
     Form::whole,
     {},
     channelBoth,
     channelCh2Only},
    {Control::samplingRate, QLatin1String("/api/v1/scope/sampling_rate"), QLatin1String("value"),
     Form::whole, samplingRateCodes},
    {Control::ch1Gain, QLatin1String("/api/v1/digital_pot/ch1"), QLatin1String("value"),
     Form::whole, potGainTable},
    {Control::ch2Gain, QLatin1String("/api/v1/digital_pot/ch2"), QLatin1String("value"),
     Form::whole, potGainTable},
}};

constexpr bool inTheOrderOfControl() {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t>(table[i].control) != i)
            return false;
    return true;
}
static_assert(inTheOrderOfControl(), "controlEndpoint() indexes the table by Control");

} // namespace

QString ControlEndpoint::valueText(double value) const {
    switch (form) {
    case Form::whole:
        return QString::number(static_cast<qint64>(value));
    case Form::shortest:
        return formatShortestDouble(value);
    case Form::twoDecimals:
        return formatFixed(value, 2);
    }
    return {};
}

bool ControlEndpoint::takes(double value) const {
    if (!std::isfinite(value) || (whole() && value != std::trunc(value)))
        return false;
    if (!only.empty())
        return std::find(only.begin(), only.end(), value) != only.end();
    return value >= lowest && value <= highest;
}

std::span<const ControlEndpoint> controlEndpoints() {
    return table;
}

const ControlEndpoint& controlEndpoint(Control control) {
    return table[static_cast<std::size_t>(control)];
}

const ControlEndpoint& gainEndpoint(int channel) {
    return controlEndpoint(channel == 1 ? Control::ch1Gain : Control::ch2Gain);
}

const ControlEndpoint* findControlEndpoint(QStringView path) {
    for (const ControlEndpoint& endpoint : table)
        if (path == endpoint.path)
            return &endpoint;
    return nullptr;
}

} // namespace vesk
