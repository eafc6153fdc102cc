#pragma once

// The CSV file of what the oscilloscope holds: both spectra in dB, or the whole last frame in
// volts. (The DC trend's is the multimeter's.)

#include "common/csv_text.h"
#include "scope/scope_types.h"

namespace vesk {

CsvDocument buildCsvDocument(const ScopeState& state);

} // namespace vesk
