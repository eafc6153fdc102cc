#pragma once

#include "shell/route.h"

#include <QString>

namespace vesk {

// The oscilloscope screen for a device address (the demo address for the simulated device).
struct ScopeRoute {
    static constexpr RouteKind kind = RouteKind::screen;
    QString ipAddress;
    bool operator==(const ScopeRoute&) const = default;
};

} // namespace vesk
