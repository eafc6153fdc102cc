#pragma once

// The oscilloscope's enumerations and its state record: everything the scope screen shows and
// drives, with the values it starts with.

#include "device/instrument_values.h"
#include "signal/channel_calibration.h"
#include "signal/main_view.h"
#include "signal/point_list.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace vesk {

enum class UIMode { trigger, offset, scale };
enum class GestureMode { trigger, offsetCh1, offsetCh2, offsetMath };
enum class ScaleMode { off, scaleCh1, scaleCh2, scaleMath };
// The statistic a channel shows in the measurement strip. New ones go at the end: the numbers of
// the existing ones must not change.
enum class MeasureType { pp, avg, rms, freq, period, duty, max, min };
inline constexpr MeasureType lastMeasureType = MeasureType::min;

// The statistic with that number; a number no statistic has (a newer build's, a damaged value)
// shows the peak-to-peak.
inline MeasureType measureTypeFromValue(int value) {
    return value >= 0 && value <= static_cast<int>(lastMeasureType)
               ? static_cast<MeasureType>(value)
               : MeasureType::pp;
}
enum class AdvancedMode { off, xy, fft };
// The math trace.
enum class MathMode { off, ch2MinusCh1, ch1MinusCh2, product };
// What the measurement cursors measure.
enum class MeasureMode { off, ch1, ch2, math };
enum class FetchMode { play, pause, single };

// What the held frame was captured with. A held frame is always read with these (volts, times,
// spectrum, CSV), so that a scale or time-base change after the capture does not rewrite it.
struct CaptureSettings {
    ChannelCalibration ch1Calibration, ch2Calibration;
    int ch1ScaleIndex = 2;
    int ch2ScaleIndex = 2;
    int timebaseIndex = 4;

    const ChannelCalibration& calibration(int channel) const {
        return channel == 1 ? ch1Calibration : ch2Calibration;
    }
    int scaleIndex(int channel) const { return channel == 1 ? ch1ScaleIndex : ch2ScaleIndex; }
    bool operator==(const CaptureSettings&) const = default;
};

struct ScopeState {
    // Acquisition
    FetchMode fetchMode = FetchMode::play;
    MainView multimeterMode = MainView::chart;
    ChannelSelection channelSelection = ChannelSelection::both;

    // Frame and trace data
    std::vector<double> ch1Raw, ch2Raw;
    CaptureSettings capture; // of ch1Raw and ch2Raw
    PointList ch1Trace, ch2Trace;
    PointList ch1ClipMarks, ch2ClipMarks;
    bool clipping = false;
    int triggerIndex = -1;
    int triggerIndexInWindow = -1;
    int windowStart = 0; // the frame's sample at the window's left edge
    std::deque<PointList> ch1PersistenceHistory, ch2PersistenceHistory;
    // Counts changes of the persistence histories, so that a view can cache what it drew of them.
    std::uint64_t persistenceSerial = 0;
    PointList ch1Spectrum, ch2Spectrum;
    std::optional<double> ch1SpectrumPeakDb, ch1SpectrumRangeDb, ch2SpectrumPeakDb,
        ch2SpectrumRangeDb;

    // Calibration
    ChannelCalibration ch1Calibration, ch2Calibration;

    // Scales, offsets and trigger
    int ch1ScaleIndex = 2;
    int ch2ScaleIndex = 2;
    int mathScaleIndex = 2;
    int timebaseIndex = 4;
    double ch1Offset = 0.0;
    double ch2Offset = 0.0;
    double mathOffset = 0.0;
    int triggerChannel = 1;
    double triggerLevel = 0.0;
    bool isRisingEdge = true;
    double triggerPosition = 128.0;
    bool triggerLineVisible = true;

    // Modes, cursors and panels
    UIMode uiMode = UIMode::trigger;
    GestureMode gestureMode = GestureMode::trigger;
    ScaleMode scaleMode = ScaleMode::off;
    AdvancedMode advancedMode = AdvancedMode::off;
    MathMode mathMode = MathMode::off;
    MeasureMode measureMode = MeasureMode::off;
    double cursorT1 = 64.0, cursorT2 = 192.0;
    double cursorV1Ch1 = 1.0, cursorV2Ch1 = -1.0;
    double cursorV1Ch2 = 1.0, cursorV2Ch2 = -1.0;
    double cursorV1Math = 1.0, cursorV2Math = -1.0;
    MeasureType ch1MeasureType = MeasureType::pp;
    MeasureType ch2MeasureType = MeasureType::pp;
    bool controlsExpanded = true;
    bool isGeneratorVisible = false;
    std::optional<QPointF> lastPanPosition;

    // Whole seconds without a frame while acquisition runs (none: frames arrive), and why.
    std::optional<int> noDataSeconds;
    QString noDataReason;

    const ChannelCalibration& calibration(int channel) const {
        return channel == 1 ? ch1Calibration : ch2Calibration;
    }
    // The spectrum view's smoothed scale starts afresh with the next spectrum.
    void resetSpectrumScale() {
        ch1SpectrumPeakDb.reset();
        ch1SpectrumRangeDb.reset();
        ch2SpectrumPeakDb.reset();
        ch2SpectrumRangeDb.reset();
    }
    int scaleIndex(int channel) const { return channel == 1 ? ch1ScaleIndex : ch2ScaleIndex; }
    GainStep gainStep(int channel) const {
        return GainStep::fromIndex(scaleIndex(channel)).value_or(GainStep{});
    }
    Timebase timebase() const { return Timebase::fromIndex(timebaseIndex).value_or(Timebase{}); }
    double offset(int channel) const { return channel == 1 ? ch1Offset : ch2Offset; }

    // The channel whose samples the trigger searches: CH1 for 1, CH2 for anything else.
    int triggerSource() const { return triggerChannel == 1 ? 1 : 2; }
    bool showsChannel(int channel) const { return vesk::showsChannel(channelSelection, channel); }
    bool hasMath() const { return mathMode != MathMode::off; }
    bool showsChart() const { return multimeterMode == MainView::chart; }
    bool showsTrend() const { return multimeterMode == MainView::trend; }
    bool isTimeDisplay() const { return advancedMode == AdvancedMode::off; }
    bool hasFrame() const { return !ch1Raw.empty() || !ch2Raw.empty(); }
    // The time base the shown trace was captured with (the current one before the first frame).
    int shownTimebaseIndex() const { return hasFrame() ? capture.timebaseIndex : timebaseIndex; }
    // Field by field (a view compares what it was last asked to draw with what it is now).
    bool operator==(const ScopeState&) const = default;
};

} // namespace vesk
