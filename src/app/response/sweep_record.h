#pragma once

// A sweep as it can be kept once its screen is gone: what it was asked to measure and the points
// it measured (all of them, or those before it was stopped or failed).

#include "response/response_point.h"
#include "response/sweep_plan.h"

#include <memory>
#include <optional>
#include <vector>

namespace vesk {

struct SweepRecord {
    SweepSettings settings;
    std::vector<ResponsePoint> points; // ascending frequency, phase unwrapped
    bool operator==(const SweepRecord&) const = default;
};

// The last sweep, held by whoever opens the frequency-response screen: the screen shows it when
// it opens and leaves every sweep that measured a point in it.
using LastSweep = std::shared_ptr<std::optional<SweepRecord>>;

} // namespace vesk
