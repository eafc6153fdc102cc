#pragma once

#include "shell/route.h"

namespace vesk {

// The program's home: discovery, the remembered device, the manual address and the demo device.
struct ConnectionRoute {
    static constexpr RouteKind kind = RouteKind::screen;
    bool operator==(const ConnectionRoute&) const = default;
};

} // namespace vesk
