#pragma once

#include "shell/route.h"

#include <memory>

namespace vesk {

struct Session;

// The oscilloscope screen on a session opened without a device: what it holds, paused, on a
// device that refuses every request.
struct SessionRoute {
    static constexpr RouteKind kind = RouteKind::screen;
    std::shared_ptr<const Session> session;
    bool operator==(const SessionRoute&) const = default;
};

} // namespace vesk
