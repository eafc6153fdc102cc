/*
 * Cuts from a captured frame the stretch that the trigger search settles on, then turns raw counts
 * of such a stretch into points to draw. previewWindow comes first; its ch1 or ch2 is the natural
 * input of previewTrace, whose x starts at 0 again inside the window.
 */
#include "piano/scope_preview.h"

#include "signal/trigger_search.h"

#include <algorithm>

namespace vesk {

PreviewWindow previewWindow(std::span<const float> ch1, std::span<const float> ch2,
                            const PreviewTrigger& trigger) {
    PreviewWindow out;
    const auto searched = trigger.channel == 1 && !ch1.empty() ? ch1 : ch2;
    out.triggerIndex = findTriggerPoint(searched, trigger.level, trigger.position, trigger.rising);
    const int start = out.triggerIndex == -1 ? untriggeredWindowStart
                                             : windowStart(out.triggerIndex, trigger.position);
    const auto cut = [start](std::span<const float> samples) {
        // Both bounds are clamped, because the window may begin or end beyond a short frame: 1000
        // samples and a start of 900 give the last 100, and an empty channel gives an empty
        // vector.
        const auto first = std::min(static_cast<std::size_t>(start), samples.size());
        const auto part = samples.subspan(first).first(
            std::min<std::size_t>(windowLength, samples.size() - first));
        return std::vector<float>(part.begin(), part.end());
    };
    out.ch1 = cut(ch1);
    out.ch2 = cut(ch2);
    return out;
}

PointList previewTrace(std::span<const float> counts, const ChannelCalibration& calibration,
                       int scaleIndex, double offset) {
    PointList out;
    if (scaleIndex < 0 || scaleIndex >= static_cast<int>(voltsPerDivTable.size()))
        return out; // no scale to draw it at
    out.reserve(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i)
        out.emplace_back(static_cast<double>(i),
                         voltsToDivisions(countsToVolts(counts[i], calibration, scaleIndex),
                                          scaleIndex, offset));
    return out;
}

} // namespace vesk
