// The oscilloscope screen's gestures, gesture modes and measurement cursors.

#include "scope/scope_screen_state.h"

#include "scope/trace_processing.h"
#include "signal/display_geometry.h"

#include <algorithm>

namespace vesk {

void ScopeScreenState::onUIModeSelected(UIMode mode) {
    ScopeState& s = state_;
    if (mode == s.uiMode) {
        // The active button pressed again steps its target.
        if (mode == UIMode::offset)
            s.gestureMode = s.gestureMode == GestureMode::offsetCh1 ? GestureMode::offsetCh2
                            : s.gestureMode == GestureMode::offsetCh2 && s.hasMath()
                                ? GestureMode::offsetMath
                                : GestureMode::offsetCh1;
        else if (mode == UIMode::scale)
            s.scaleMode = s.scaleMode == ScaleMode::scaleCh1                  ? ScaleMode::scaleCh2
                          : s.scaleMode == ScaleMode::scaleCh2 && s.hasMath() ? ScaleMode::scaleMath
                                                                              : ScaleMode::scaleCh1;
    } else {
        s.uiMode = mode;
        s.gestureMode = mode == UIMode::offset ? GestureMode::offsetCh1 : GestureMode::trigger;
        s.scaleMode = mode == UIMode::scale ? ScaleMode::scaleCh1 : ScaleMode::off;
    }
    update();
}

void ScopeScreenState::handleTapDown(QPointF position, QSizeF area) {
    if (state_.scaleMode != ScaleMode::off)
        handleScaleGesture(position, area);
    else if (state_.gestureMode == GestureMode::trigger)
        handleTriggerGesture(position, area);
}

void ScopeScreenState::handlePanStart(QPointF position, QSizeF area) {
    if (state_.scaleMode != ScaleMode::off)
        return;
    if (state_.gestureMode == GestureMode::trigger)
        handleTriggerGesture(position, area);
    else
        state_.lastPanPosition = position;
}

void ScopeScreenState::handlePanUpdate(QPointF position, QSizeF area) {
    if (state_.scaleMode != ScaleMode::off)
        return;
    if (state_.gestureMode == GestureMode::trigger)
        handleTriggerGesture(position, area);
    else
        handleOffsetPanUpdate(position, area);
}

void ScopeScreenState::handlePanEnd() {
    state_.lastPanPosition.reset();
}

void ScopeScreenState::handleDoubleTap() {
    switch (state_.gestureMode) {
    case GestureMode::offsetCh1:
        state_.ch1Offset = 0;
        break;
    case GestureMode::offsetCh2:
        state_.ch2Offset = 0;
        break;
    case GestureMode::offsetMath:
        state_.mathOffset = 0;
        break;
    case GestureMode::trigger:
        return;
    }
    update();
}

void ScopeScreenState::handleTriggerGesture(QPointF position, QSizeF area) {
    const auto display = DisplayGeometry::time(QRectF(QPointF(), area));
    if (display.isEmpty())
        return;
    const int source = state_.triggerSource();
    moveTrigger(divisionsToVolts(display.pxToY(position.y()), state_.scaleIndex(source),
                                 state_.offset(source)),
                display.windowPositionAt(position.x()));
}

void ScopeScreenState::handleOffsetPanUpdate(QPointF position, QSizeF area) {
    const auto display = DisplayGeometry::time(QRectF(QPointF(), area));
    if (!state_.lastPanPosition || display.isEmpty())
        return;
    // Moving up raises the trace; sideways movement is ignored.
    const double change = display.pxToY(position.y()) - display.pxToY(state_.lastPanPosition->y());
    state_.lastPanPosition = position;
    shiftOffset(change);
}

void ScopeScreenState::handleScaleGesture(QPointF position, QSizeF area) {
    const auto display = DisplayGeometry::time(QRectF(QPointF(), area));
    if (display.isEmpty())
        return;
    // The four triangles between the diagonals; points on a diagonal go to bottom/left or
    // right/bottom.
    const QPointF fraction = display.fractionAt(position);
    const double a = fraction.y();
    const double b = fraction.x();
    enum class Side { right, top, bottom, left };
    const Side side =
        a < b ? (a >= 1 - b ? Side::right : Side::top) : (a >= 1 - b ? Side::bottom : Side::left);
    if (side == Side::right || side == Side::left) {
        stepTimebase(side == Side::right ? 1 : -1);
        return;
    }
    // The top gives more volts (or dB) per division, the bottom fewer.
    const int steps = side == Side::top ? 1 : -1;
    const bool spectrum = state_.advancedMode == AdvancedMode::fft;
    if (!spectrum && state_.scaleMode != ScaleMode::scaleMath) {
        stepVoltsPerDiv(state_.scaleMode == ScaleMode::scaleCh1 ? 1 : 2, steps);
        return;
    }
    const int scale = std::clamp(state_.mathScaleIndex - steps, 0, 7);
    if (scale == state_.mathScaleIndex)
        return;
    state_.mathScaleIndex = scale;
    if (spectrum)
        recomputeHeldSpectrum(); // the dB zoom of a held frame
    update();
}

void ScopeScreenState::setCursorT1(double position) {
    state_.cursorT1 = position;
    update();
}

void ScopeScreenState::setCursorT2(double position) {
    state_.cursorT2 = position;
    update();
}

std::pair<double, double> ScopeScreenState::measuredVCursors() const {
    switch (state_.measureMode) {
    case MeasureMode::ch1:
        return {state_.cursorV1Ch1, state_.cursorV2Ch1};
    case MeasureMode::ch2:
        return {state_.cursorV1Ch2, state_.cursorV2Ch2};
    default:
        return {state_.cursorV1Math, state_.cursorV2Math};
    }
}

void ScopeScreenState::setCursorV1(double divisions) {
    (state_.measureMode == MeasureMode::ch1   ? state_.cursorV1Ch1
     : state_.measureMode == MeasureMode::ch2 ? state_.cursorV1Ch2
                                              : state_.cursorV1Math) = divisions;
    update();
}

void ScopeScreenState::setCursorV2(double divisions) {
    (state_.measureMode == MeasureMode::ch1   ? state_.cursorV2Ch1
     : state_.measureMode == MeasureMode::ch2 ? state_.cursorV2Ch2
                                              : state_.cursorV2Math) = divisions;
    update();
}

void ScopeScreenState::setMeasureType(int channel, MeasureType type) {
    (channel == 1 ? state_.ch1MeasureType : state_.ch2MeasureType) = type;
    update();
}

} // namespace vesk
