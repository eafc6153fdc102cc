#include "scope/scope_display.h"

#include "common/number_format.h"
#include "device/instrument_values.h"
#include "scope/measurements.h"

#include <cmath>
#include <string>

namespace vesk {

std::optional<QString> spectrumAxisLabel(double x, int timebaseIndex) {
    const double u = x / 25.5;
    if (!std::isfinite(u))
        return std::nullopt;
    const double d = std::round(u);
    if (std::fabs(u - d) >= 0.05 || static_cast<long long>(d) % 2 != 0 || d < 0 || d > 10)
        return std::nullopt;
    if (timebaseIndex < 0 || timebaseIndex >= static_cast<int>(timebaseLabels.size()))
        return std::nullopt;
    const double t = timePerDivision(timebaseIndex);
    const double f = d / 10 * (5 / t);
    QString text;
    if (f >= 1000)
        text = (std::fmod(f, 1000) == 0 ? formatFixed(f / 1000, 0) : formatFixed(f / 1000, 1)) +
               QLatin1Char('k');
    else
        text = formatFixed(f, 0);
    if (d == 10)
        text += QStringLiteral("Hz");
    return text;
}

} // namespace vesk
