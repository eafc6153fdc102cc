#pragma once

// The device's HTTP interface in one table: the paths, and for each control command its query
// parameter, how the value is written and what a device takes. The network device builds its
// requests from it; the device emulator reads and checks the requests it serves against it.

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <span>

namespace vesk {

namespace endpoints {
inline constexpr QLatin1String status{"/api/v1/system/status"};
inline constexpr QLatin1String dcRecord{"/api/v1/scope/dc"};
inline constexpr QLatin1String trace{"/api/v1/scope/trace"};
inline constexpr QLatin1String calibrate{"/api/v1/system/calibrate"};
// GET with the query parameter slot reads a slot; the raw upload POSTs to the same path.
inline constexpr QLatin1String arbitrary{"/api/v1/generator/arbitrary"};
inline constexpr QLatin1String arbitrarySlotKey{"slot"};
} // namespace endpoints

// The control commands: each a GET with one query parameter.
enum class Control {
    waveform,
    frequency,
    dcLevel,
    channelSelection,
    samplingRate,
    ch1Gain,
    ch2Gain
};

struct ControlEndpoint {
    enum class Form {
        whole,       // decimal digits ("5")
        shortest,    // the shortest text that reads back as the same double ("1000.0")
        twoDecimals, // fixed, two decimals ("1.20")
    };

    Control control;
    QLatin1String path;
    QLatin1String key;
    Form form;
    // What a device takes: the values of a table when there is one, else a closed range.
    std::span<const int> only;
    double lowest = 0;
    double highest = 0;

    bool whole() const { return form == Form::whole; }
    // The parameter's value as a device reads it.
    QString valueText(double value) const;
    // Whether a device takes the value (a whole number for a whole form).
    bool takes(double value) const;
};

// Every control command, in the order of Control.
std::span<const ControlEndpoint> controlEndpoints();
const ControlEndpoint& controlEndpoint(Control control);
// The gain command of channel 1 or 2.
const ControlEndpoint& gainEndpoint(int channel);
// The control command served at a path; none for any other path.
const ControlEndpoint* findControlEndpoint(QStringView path);

} // namespace vesk
