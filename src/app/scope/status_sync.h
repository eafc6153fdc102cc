#pragma once

#include "scope/scope_types.h"

#include <QJsonObject>

namespace vesk {

// Takes over what the device reports in the "params" of its status record. A missing or null key
// leaves its field alone. The whole record is checked first: a value that is not a finite number, a
// channel selection other than 0, 1 or 2, or a zero gain or board gain throws std::runtime_error
// and nothing is applied.
void applyDeviceStatus(ScopeState& state, const QJsonObject& params);

} // namespace vesk
