#include "scope/ui/scope_chart.h"

#include "common/ui/accessibility.h"
#include "scope/measurements.h"
#include "scope/scope_display.h"
#include "scope/trace_processing.h"

#include <QRegion>

#include <algorithm>
#include <cmath>
#include <limits>

// What a change of the chart's state repaints: the rows whose pixels can have changed, when
// nothing else has.

namespace vesk {

namespace {

// The state as far as a repaint depends on more than the rows of the traces and the lines: what
// moves only those (the traces, clip marks and persistence curves of a frame or of a held frame
// placed anew, the trigger's level, position and fading) is left out, as is the gesture's
// bookkeeping, which nothing draws. What the reference traces are placed by (the time base of the
// shown trace) stays in through `capture`, and so does everything a layer is drawn from.
ScopeState withoutTracesAndLines(const ScopeState& state, bool traces) {
    ScopeState s = state;
    s.triggerLevel = 0;
    s.triggerPosition = 0;
    s.triggerLineVisible = false;
    s.lastPanPosition.reset();
    if (!traces)
        return s;
    s.ch1Raw.clear();
    s.ch2Raw.clear();
    s.ch1Trace.clear();
    s.ch2Trace.clear();
    s.ch1ClipMarks.clear();
    s.ch2ClipMarks.clear();
    s.clipping = false;
    s.triggerIndex = -1;
    s.triggerIndexInWindow = -1;
    s.windowStart = 0;
    s.ch1PersistenceHistory.clear();
    s.ch2PersistenceHistory.clear();
    s.persistenceSerial = 0;
    s.capture = CaptureSettings{};
    s.capture.timebaseIndex = state.shownTimebaseIndex();
    return s;
}

bool sameBesides(const ScopeState& a, const ScopeState& b, bool traces) {
    return withoutTracesAndLines(a, traces) == withoutTracesAndLines(b, traces);
}

} // namespace

std::optional<std::pair<int, int>> ScopeChart::liveRows() const {
    const ScopeState& s = *state_;
    const DisplayGeometry m = geometry();
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    auto take = [&](double divisions) {
        const double y = m.yToPx(divisions);
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    };
    for (int channel : {1, 2}) {
        if (!s.showsChannel(channel))
            continue;
        const PointList& trace = channel == 1 ? s.ch1Trace : s.ch2Trace;
        for (const QPointF& v : trace)
            take(voltsToDivisions(v.y(), s.scaleIndex(channel), s.offset(channel)));
    }
    // Persistence curves are shown for hidden channels too; their band changes with each trace.
    if (style_.persistenceEnabled) {
        for (int channel : {1, 2})
            for (const PointList& curve :
                 channel == 1 ? s.ch1PersistenceHistory : s.ch2PersistenceHistory)
                for (const QPointF& v : curve)
                    take(voltsToDivisions(v.y(), s.scaleIndex(channel), s.offset(channel)));
    }
    for (int channel : {1, 2}) {
        if (!s.showsChannel(channel))
            continue;
        for (const QPointF& v : channel == 1 ? s.ch1ClipMarks : s.ch2ClipMarks)
            take(v.y());
    }
    if (s.hasMath())
        for (const QPointF& v : mathTrace(s))
            take(v.y());
    if (!std::isfinite(lo))
        return std::nullopt;
    // Room for the line width, the trigger dot (radius 4 with a 2-pixel rim) and antialiasing.
    const int margin = static_cast<int>(std::ceil(style_.traceThickness)) + 8;
    return std::pair<int, int>{static_cast<int>(std::floor(lo)) - margin,
                               static_cast<int>(std::ceil(hi)) + margin};
}

std::vector<std::pair<int, int>> ScopeChart::lineRows() const {
    const ScopeState& s = *state_;
    const DisplayGeometry m = geometry();
    std::vector<std::pair<int, int>> rows;
    // As drawReferenceLines draws them, with a pixel to spare either side.
    const auto line = [&](double divisions, double width) {
        const double y = m.yToPx(divisions);
        rows.emplace_back(static_cast<int>(std::floor(y - width)) - 1,
                          static_cast<int>(std::ceil(y + width)) + 1);
    };
    if (s.triggerLineVisible) {
        const int source = s.triggerSource();
        line(voltsToDivisions(s.triggerLevel, s.scaleIndex(source), s.offset(source)), 2);
    }
    for (int channel : {1, 2})
        if (s.showsChannel(channel))
            line(s.offset(channel), 1);
    if (s.hasMath())
        line(s.mathOffset, 1);
    return rows;
}

void ScopeChart::frameChanged() {
    repaintChanged();
    if (!state_)
        return;
    const bool noData = state_->noDataSeconds.has_value();
    if (noData || lastNoData_)
        a11y::setReading(this, noDataText());
    if (noData && !lastNoData_)
        a11y::notify(this, noDataText());
    lastNoData_ = noData;
}

void ScopeChart::controlsChanged() {
    repaintChanged();
}

void ScopeChart::repaintChanged() {
    if (!state_) {
        shown_.reset();
        update();
        return;
    }
    const ScopeState& s = *state_;
    Shown now{s, s.isTimeDisplay() ? liveRows() : std::nullopt, lineRows()};
    // Only the plain time display repaints part of itself, and only while the banner neither
    // shows nor goes: the spectrum, XY and the banner's dimming change more than some rows.
    const bool plain = [](const ScopeState& state) {
        return state.isTimeDisplay() && !state.noDataSeconds;
    }(s);
    std::optional<QRegion> part;
    if (shown_ && plain && shown_->state.isTimeDisplay() && !shown_->state.noDataSeconds) {
        const auto band = [&](const std::pair<int, int>& rows) {
            return QRect(0, rows.first, width(), rows.second - rows.first + 1);
        };
        const auto lines = [&](const Shown& shown) {
            QRegion region;
            for (const auto& rows : shown.lines)
                region += band(rows);
            return region;
        };
        if (sameBesides(shown_->state, s, false)) {
            // The trigger moved or faded while the traces stayed: its line's rows, old and new.
            part = shown_->lines == now.lines ? QRegion() : lines(*shown_) + lines(now);
        } else if (sameBesides(shown_->state, s, true) && now.rows && shown_->rows) {
            // New traces (a frame, or a held frame placed anew by the trigger): the rows between
            // the old and the new ones, and the lines that moved.
            const int top = std::min(now.rows->first, shown_->rows->first);
            const int bottom = std::max(now.rows->second, shown_->rows->second);
            part = QRegion(band({top, bottom}));
            if (shown_->lines != now.lines)
                *part += lines(*shown_) + lines(now);
        }
    }
    shown_ = std::move(now);
    if (!part)
        update();
    else if (!part->isEmpty()) {
        requested_ += *part & rect();
        update(*part);
    }
}

} // namespace vesk
