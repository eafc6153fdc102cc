#include "signal/trigger_search.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vesk {
namespace {

// A frame that is low (1000) and steps up to 3000 at the given index.
std::vector<float> stepAt(int index) {
    std::vector<float> v(512, 1000);
    for (int i = index; i < 512; ++i)
        v[static_cast<std::size_t>(i)] = 3000;
    return v;
}

TEST(TriggerSearch, Cases) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<float> samples;
        double level;
        double position;
        bool rising;
        int expected;
    } cases[] = {
        {"fewer than 2 samples", {5.0f}, 0, 0, true, -1},
        {"rising: below then equal triggers", {1, 2, 2, 3, 4}, 3, 1, true, 3},
        {"rising: equal then above does not", {3, 3, 4, 4, 4}, 3, 1, true, -1},
        {"falling: equal then below triggers", {5, 3, 2, 2, 2}, 3, 1, false, 2},
        {"search starts at the position", stepAt(100), 2000, 128, true, -1},
        {"crossing after the position", stepAt(300), 2000, 128, true, 300},
        {"position rounds half away from zero", stepAt(129), 2000, 128.5, true, 129},
        {"position clamped to 1", stepAt(1), 2000, -40, true, 1},
        {"last pair examined is n-3/n-2", stepAt(510), 2000, 128, true, 510},
        {"a crossing at n-1 is not found", stepAt(511), 2000, 128, true, -1},
        {"NaN never compares", {1, nan, 5, 5}, 3, 1, true, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findTriggerPoint(c.samples, c.level, c.position, c.rising), c.expected) << c.name;
}

TEST(TriggerSearch, TheWindowKeepsTheTriggerAtItsPositionInsideTheFrame) {
    const struct {
        const char* name;
        int triggerAt;
        double position;
        int start;
    } cases[] = {
        {"trigger at the position", 300, 128, 172},
        {"position rounds half away from zero", 200, 40.5, 159},
        {"late trigger: moved back inside the frame", 500, 128, 256},
        {"early trigger: starts at the first sample", 20, 128, 0},
        {"no trigger: sample 128 at the position", -1, 100, 28},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowStart(c.triggerAt, c.position), c.start) << c.name;
}

} // namespace
} // namespace vesk
