#include "session/export_frame.h"

#include "scope/measurements.h"

#include <cmath>
#include <limits>

namespace vesk {

std::uint32_t ExportFrame::sampleRate() const {
    if (!(sampleInterval > 0))
        return 0;
    const double rate = std::round(1 / sampleInterval);
    return rate < std::numeric_limits<std::uint32_t>::max()
               ? static_cast<std::uint32_t>(rate)
               : std::numeric_limits<std::uint32_t>::max();
}

ExportFrame exportFrameOf(const ScopeState& s) {
    ExportFrame frame;
    const CaptureSettings& capture = s.capture;
    // Ten samples to a division, as the trace CSV counts its time column.
    frame.sampleInterval = timePerDivision(capture.timebaseIndex) / 10;
    for (int channel : {1, 2}) {
        const std::vector<double>& raw = channel == 1 ? s.ch1Raw : s.ch2Raw;
        if (raw.empty())
            continue;
        ExportChannel out{QStringLiteral("CH%1").arg(channel), {}};
        out.volts.reserve(raw.size());
        for (double count : raw)
            out.volts.push_back(
                countsToVolts(count, capture.calibration(channel), capture.scaleIndex(channel)));
        frame.channels.push_back(std::move(out));
    }
    return frame;
}

} // namespace vesk
