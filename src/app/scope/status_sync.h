#pragma once

#include "scope/scope_types.h"

#include <QJsonObject>

namespace vesk {

// Takes over what the device reports in the "params" of its status record, in table order. A
// missing or null key leaves its field alone. Throws std::runtime_error for a value that is not a
// number; the fields set before it keep their new values.
void applyDeviceStatus(ScopeState& state, const QJsonObject& params);

} // namespace vesk
