#pragma once

#include "shell/route.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {

class Device;

// The arbitrary-waveform editor for one generator slot (0..3) of a device, starting from the
// opener's cached copy of the slot; onSaved receives the 256 samples after a successful save.
struct ArbitraryEditorRoute {
    static constexpr RouteKind kind = RouteKind::screen;
    int slot = 0;
    std::shared_ptr<Device> device;
    std::optional<std::vector<int>> initialSamples;
    std::function<void(const std::vector<int>&)> onSaved;
    bool operator==(const ArbitraryEditorRoute& other) const {
        return slot == other.slot && device == other.device &&
               initialSamples == other.initialSamples;
    }
};

} // namespace vesk
