#pragma once

#include "response/sweep_record.h"
#include "shell/route.h"

#include <functional>
#include <memory>

namespace vesk {

class Device;

// The frequency-response screen for a device; onClosed runs once the screen is gone and the
// device has its settings back (after a sweep that was still running has put them back).
struct ResponseRoute {
    static constexpr RouteKind kind = RouteKind::screen;
    std::shared_ptr<Device> device;
    std::function<void()> onClosed{};
    // Shown when the screen opens, and given each sweep that measured a point; none keeps nothing.
    LastSweep lastSweep{};
    bool operator==(const ResponseRoute& other) const { return device == other.device; }
};

} // namespace vesk
