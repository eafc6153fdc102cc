#pragma once

#include <QPointF>

#include <vector>

namespace vesk {

// A curve as the screens hold it: x is a sample index (or a time, or a frequency), y a value in
// the curve's own unit (volts, divisions, dB).
using PointList = std::vector<QPointF>;

} // namespace vesk
