#pragma once

#include "response/response_point.h"

#include <QString>

#include <span>

namespace vesk {

// A sweep as CSV: one row per point under the header
// frequency_hz,gain_db,phase_deg,gain_uncertainty_db,phase_uncertainty_deg,flag, the frequency
// the one set, the uncertainties one standard deviation, the flags joined by "|" (empty when
// none).
QString sweepCsv(std::span<const ResponsePoint> points);

} // namespace vesk
