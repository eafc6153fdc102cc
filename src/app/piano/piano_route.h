#pragma once

#include "shell/route.h"
#include "signal/display_description.h"

#include <functional>
#include <memory>

namespace vesk {

class Device;

// The piano for a device, with what its scope preview borrows from the display of the screen it
// opens over at that moment; onClosed runs when the piano screen goes away.
struct PianoRoute {
    static constexpr RouteKind kind = RouteKind::screen;
    std::shared_ptr<Device> device;
    DisplayDescription display{};
    std::function<void()> onClosed{};
    bool operator==(const PianoRoute& other) const {
        return device == other.device && display == other.display;
    }
};

} // namespace vesk
