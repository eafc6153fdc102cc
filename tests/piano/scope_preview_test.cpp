#include "piano/scope_preview.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// A frame below the level everywhere except from `from` on.
std::vector<float> stepAt(int from, int n = 512) {
    std::vector<float> s(n, 1000);
    for (int i = from; i < n; ++i)
        s[i] = 3000;
    return s;
}

TEST(PianoPreview, TheWindowKeepsTheTriggerPositionFromTheLeftEdge) {
    const struct {
        std::vector<float> samples;
        PreviewTrigger trigger;
        int trigger_index;
        int first, size;
    } cases[] = {
        {stepAt(301), {2048, true, 64}, 300, 236, 256},
        {stepAt(451), {2048, true, 64}, 450, 256, 256}, // moved back inside the frame
        {std::vector<float>(512, 1000), {2048, true, 64}, -1, 128, 256},
        {stepAt(301), {2048, false, 64}, -1, 128, 256}, // no falling crossing
        {stepAt(30), {2048, true, 64}, -1, 128, 256},   // the crossing lies before the start
        {stepAt(11, 100), {2048, true, 5}, 10, 0, 100},  // a short frame is shown whole
    };
    for (const auto& c : cases) {
        const int t = findTriggerPoint(c.samples, c.trigger);
        EXPECT_EQ(t, c.trigger_index);
        const auto window = sliceForDisplay(c.samples, t, c.trigger);
        EXPECT_EQ(window.data() - c.samples.data(), c.first);
        EXPECT_EQ(static_cast<int>(window.size()), c.size);
    }
    EXPECT_EQ(findTriggerPoint({}, {}), -1);
    EXPECT_TRUE(sliceForDisplay({}, -1, {}).empty());
}

} // namespace
} // namespace vesk
