#include "scope/trace_processing.h"

#include "scope/fft_spectrum.h"

#include <algorithm>

namespace vesk {

double triggerLevelInCounts(const ScopeState& state) {
    return voltsToCounts(state.triggerLevel, state.calibration(state.triggerSource()),
                         state.scaleIndex(state.triggerSource()));
}

template <class Sample>
Window cutWindow(const ScopeState& state, std::span<const Sample> ch1, std::span<const Sample> ch2,
                 int s) {
    Window w;
    auto cut = [&](std::span<const Sample> samples, int channel, PointList& trace,
                   PointList& marks) {
        if (samples.empty())
            return;
        // Volts as captured; clip marks where the current scale and offset draw them.
        const ChannelCalibration& c = state.capture.calibration(channel);
        const int capturedScale = state.capture.scaleIndex(channel);
        const int scale = state.scaleIndex(channel);
        const double offset = state.offset(channel);
        trace.reserve(windowLength);
        for (int i = 0; i < windowLength; ++i) {
            const int j = s + i;
            if (j >= static_cast<int>(samples.size()))
                break;
            const double count = samples[static_cast<std::size_t>(j)];
            const double volts = countsToVolts(count, c, capturedScale);
            trace.emplace_back(i, volts);
            if (isOutOfRange(count)) {
                marks.emplace_back(i, voltsToDivisions(volts, scale, offset));
                w.clippedInWindow = true;
            }
        }
    };
    cut(ch1, 1, w.ch1Trace, w.ch1ClipMarks);
    cut(ch2, 2, w.ch2Trace, w.ch2ClipMarks);
    return w;
}

template Window cutWindow<float>(const ScopeState&, std::span<const float>, std::span<const float>,
                                 int);
template Window cutWindow<double>(const ScopeState&, std::span<const double>,
                                  std::span<const double>, int);

PointList mathTrace(const ScopeState& state) {
    PointList out;
    out.reserve(windowLength);
    const double perDiv = voltsPerDivTable[static_cast<std::size_t>(state.mathScaleIndex)];
    for (int i = 0; i < windowLength; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (k >= state.ch1Trace.size() || k >= state.ch2Trace.size()) {
            out.emplace_back(i, 0.0);
            continue;
        }
        const double a = state.ch1Trace[k].y();
        const double b = state.ch2Trace[k].y();
        const double value = state.mathMode == MathMode::ch2MinusCh1   ? b - a
                             : state.mathMode == MathMode::ch1MinusCh2 ? a - b
                                                                       : a * b;
        out.emplace_back(i, value / perDiv + state.mathOffset);
    }
    return out;
}

CaptureSettings currentCapture(const ScopeState& state) {
    return {state.ch1Calibration, state.ch2Calibration, state.ch1ScaleIndex, state.ch2ScaleIndex,
            state.timebaseIndex};
}

bool processFrame(ScopeState& state, std::span<const float> ch1, std::span<const float> ch2,
                  std::span<const float> triggerData, bool persistenceOn) {
    return processFrame(state, ch1, ch2, triggerData, persistenceOn, currentCapture(state));
}

bool processFrame(ScopeState& state, std::span<const float> ch1, std::span<const float> ch2,
                  std::span<const float> triggerData, bool persistenceOn,
                  const CaptureSettings& askedWith) {
    // Clipping is looked for over the whole frame of the shown channels.
    auto anyOutOfRange = [](std::span<const float> samples) {
        return std::any_of(samples.begin(), samples.end(), [](float v) { return isOutOfRange(v); });
    };
    bool clipping = false;
    if (state.showsChannel(1) && !ch1.empty())
        clipping = anyOutOfRange(ch1);
    if (!clipping && state.showsChannel(2) && !ch2.empty())
        clipping = anyOutOfRange(ch2);

    const int source = state.triggerSource();
    const double level = voltsToCounts(state.triggerLevel, askedWith.calibration(source),
                                       askedWith.scaleIndex(source));
    const int t = findTriggerPoint(triggerData, level, state.triggerPosition, state.isRisingEdge);
    if (state.fetchMode == FetchMode::single && t == -1)
        return false;

    const int s = t == -1 ? untriggeredWindowStart : windowStart(t, state.triggerPosition);
    state.capture = askedWith;
    Window w = cutWindow<float>(state, ch1, ch2, s);

    state.triggerIndex = t;
    state.clipping = clipping;
    if (persistenceOn) {
        state.ch1PersistenceHistory.push_back(std::move(state.ch1Trace));
        state.ch2PersistenceHistory.push_back(std::move(state.ch2Trace));
        while (state.ch1PersistenceHistory.size() > persistenceDepth)
            state.ch1PersistenceHistory.pop_front();
        while (state.ch2PersistenceHistory.size() > persistenceDepth)
            state.ch2PersistenceHistory.pop_front();
        ++state.persistenceSerial;
    } else if (!state.ch1PersistenceHistory.empty() || !state.ch2PersistenceHistory.empty()) {
        state.ch1PersistenceHistory.clear();
        state.ch2PersistenceHistory.clear();
        ++state.persistenceSerial;
    }
    state.ch1Trace = std::move(w.ch1Trace);
    state.ch2Trace = std::move(w.ch2Trace);
    state.ch1ClipMarks = std::move(w.ch1ClipMarks);
    state.ch2ClipMarks = std::move(w.ch2ClipMarks);
    state.triggerIndexInWindow = t >= 0 ? t - s : -1;
    state.windowStart = s;
    state.ch1Raw.assign(ch1.begin(), ch1.end());
    state.ch2Raw.assign(ch2.begin(), ch2.end());
    if (state.advancedMode == AdvancedMode::fft)
        calculateFFT(state);
    return true;
}

void rewindowHeldFrame(ScopeState& state, double level, double position) {
    if (state.ch1Raw.empty() && state.ch2Raw.empty()) {
        state.triggerLevel = level;
        state.triggerPosition = position;
        return;
    }
    // The trigger is not searched again: a new level only moves the level line. A held frame
    // without a trigger is shifted by the new position too.
    const int t = state.triggerIndex;
    const int s = windowStart(t, position);
    Window w = cutWindow<double>(state, state.ch1Raw, state.ch2Raw, s);
    state.triggerLevel = level;
    state.triggerPosition = position;
    state.clipping = w.clippedInWindow;
    state.ch1Trace = std::move(w.ch1Trace);
    state.ch2Trace = std::move(w.ch2Trace);
    state.ch1ClipMarks = std::move(w.ch1ClipMarks);
    state.ch2ClipMarks = std::move(w.ch2ClipMarks);
    state.triggerIndexInWindow = t >= 0 ? t - s : -1;
    state.windowStart = s;
    if (state.advancedMode == AdvancedMode::fft)
        calculateFFT(state);
}

} // namespace vesk
