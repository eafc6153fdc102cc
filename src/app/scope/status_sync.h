#pragma once

#include "device/status_record.h"
#include "scope/scope_types.h"

namespace vesk {

// Takes over what the device reports of the oscilloscope in the params of its status record (which
// channels it sends, its sample rate, the converter's calibration and each channel's gain). A
// field the record leaves out leaves its field alone.
void applyDeviceStatus(ScopeState& state, const DeviceParams& params);

} // namespace vesk
