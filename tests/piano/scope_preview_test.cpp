/*
 * Checks how a preview of up to 256 samples is cut from a captured frame around its trigger.
 * Synthetic frames with one step make both the crossing and the expected cut known in advance. The
 * first test pins the window to worked numbers. The second runs the same frames through the
 * oscilloscope's own processing and requires the same trigger index and samples, so a change to
 * either search shows up as a disagreement.
 */
#include "piano/scope_preview.h"
#include "scope/trace_processing.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// A frame at `low` that steps to `high` from sample `from` on.
std::vector<float> stepAt(int from, int n = 512, float low = 1000, float high = 3000) {
    // With `from` at or past `n` the loop writes nothing and the frame stays flat.
    std::vector<float> s(static_cast<std::size_t>(n), low);
    for (int i = from; i < n; ++i)
        s[static_cast<std::size_t>(i)] = high;
    return s;
}

// The window starts at trigger index minus position: 301 - 64 = 237. Index 451 would give 387, but
// a 512-sample frame has its last full window at 512 - 256 = 256. With no trigger the window is
// centred: (512 - 256) / 2 = 128.
TEST(PianoPreview, TheWindowKeepsTheTriggerPositionFromTheLeftEdge) {
    const struct {
        std::vector<float> samples;
        PreviewTrigger trigger;
        // Counted from the start of the frame, not of the window; -1 when no crossing was
        // accepted.
        int trigger_index;
        int first, size;
    } cases[] = {
        {stepAt(301), {1, 2048, true, 64}, 301, 237, 256},
        {stepAt(451), {1, 2048, true, 64}, 451, 256, 256}, // moved back inside the frame
        {std::vector<float>(512, 1000), {1, 2048, true, 64}, -1, 128, 256},
        {stepAt(301), {1, 2048, false, 64}, -1, 128, 256}, // no falling crossing
        {stepAt(30), {1, 2048, true, 64}, -1, 128, 256},   // the crossing lies before the start
        {stepAt(11, 100), {1, 2048, true, 5}, 11, 6, 94},  // a short frame is cut at its end
    };
    for (const auto& c : cases) {
        const PreviewWindow window = previewWindow(c.samples, {}, c.trigger);
        EXPECT_EQ(window.triggerIndex, c.trigger_index);
        // Must stop the test on a wrong size, because std::equal below reads as many frame samples
        // as the window holds.
        ASSERT_EQ(static_cast<int>(window.ch1.size()), c.size);
        EXPECT_TRUE(std::equal(window.ch1.begin(), window.ch1.end(), c.samples.begin() + c.first));
        EXPECT_TRUE(window.ch2.empty());
    }
    const PreviewWindow none = previewWindow({}, {}, {});
    EXPECT_EQ(none.triggerIndex, -1);
    EXPECT_TRUE(none.ch1.empty() && none.ch2.empty());
}

// The piano's preview and the oscilloscope's display show the same frame with the trigger on the
// same sample: same index, same 256 samples.
TEST(PianoPreview, FindsTheTriggerWhereTheMainDisplayDoes) {
    const std::vector<float> flat(512, 1000);
    const struct {
        const char* name;
        std::vector<float> ch1, ch2;
        int triggerChannel;
        bool rising;
        double position;
    } cases[] = {
        {"rising", stepAt(301), flat, 1, true, 128},
        {"falling", stepAt(301, 512, 3000, 1000), flat, 1, false, 128},
        {"on CH2", flat, stepAt(200), 2, true, 100},
        {"CH2 when the frame has no CH1", {}, stepAt(200), 1, true, 100},
        {"crossing right at the position", stepAt(64), flat, 1, true, 64},
        {"crossing at the end of the frame", stepAt(511), flat, 1, true, 128},
        {"no crossing", flat, stepAt(300), 1, true, 128},
    };
    for (const auto& c : cases) {
        ScopeState scope;
        scope.triggerChannel = c.triggerChannel;
        scope.isRisingEdge = c.rising;
        scope.triggerPosition = c.position;
        scope.triggerLevel = 0.5;
        // A frame without CH1 is searched on CH2 even when the trigger is set to CH1, so the
        // oscilloscope is handed the channel the preview is expected to fall back to.
        const auto& searched = c.triggerChannel == 1 && !c.ch1.empty() ? c.ch1 : c.ch2;
        ASSERT_TRUE(processFrame(scope, c.ch1, c.ch2, searched, false)) << c.name;

        // What the oscilloscope hands the piano when it opens.
        const PreviewTrigger trigger{scope.triggerChannel, triggerLevelInCounts(scope),
                                     scope.isRisingEdge, scope.triggerPosition};
        const PreviewWindow preview = previewWindow(c.ch1, c.ch2, trigger);
        EXPECT_EQ(preview.triggerIndex, scope.triggerIndex) << c.name;
        // An ASSERT in here leaves just the lambda, so CH2 is still compared after CH1 fails. The
        // preview holds counts and the trace volts, hence the conversion before comparing.
        const auto sameSamples = [&](const std::vector<float>& counts, const PointList& volts,
                                     int channel) {
            ASSERT_EQ(counts.size(), volts.size()) << c.name;
            for (std::size_t i = 0; i < counts.size(); ++i)
                ASSERT_EQ(countsToVolts(counts[i], scope.calibration(channel), 2), volts[i].y())
                    << c.name << " CH" << channel << " sample " << i;
        };
        sameSamples(preview.ch1, scope.ch1Trace, 1);
        sameSamples(preview.ch2, scope.ch2Trace, 2);
    }
}

} // namespace
} // namespace vesk
