#pragma once

// The CSV file of the DC trend, as the save button writes it while the trend is shown: the
// seconds since the trend began and both channels' volts, a row per reading, oldest first.

#include "common/csv_text.h"
#include "signal/point_list.h"

namespace vesk {

CsvDocument trendCsvDocument(const PointList& ch1History, const PointList& ch2History);

} // namespace vesk
