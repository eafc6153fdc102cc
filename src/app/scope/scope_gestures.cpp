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
    startTriggerFade();
    const int source = state_.triggerSource();
    const double level = divisionsToVolts(display.pxToY(position.y()), state_.scaleIndex(source),
                                          state_.offset(source));
    const double triggerAt = std::clamp(display.windowPositionAt(position.x()), 10.0, 246.0);
    if (state_.fetchMode == FetchMode::pause) {
        rewindowHeldFrame(state_, level, triggerAt);
    } else {
        // Takes effect with the next frame.
        state_.triggerLevel = level;
        state_.triggerPosition = triggerAt;
    }
    update();
}

void ScopeScreenState::handleOffsetPanUpdate(QPointF position, QSizeF area) {
    const auto display = DisplayGeometry::time(QRectF(QPointF(), area));
    if (!state_.lastPanPosition || display.isEmpty())
        return;
    // Moving up raises the trace; sideways movement is ignored.
    const double change = display.pxToY(position.y()) - display.pxToY(state_.lastPanPosition->y());
    switch (state_.gestureMode) {
    case GestureMode::offsetCh1:
        state_.ch1Offset += change;
        break;
    case GestureMode::offsetCh2:
        state_.ch2Offset += change;
        break;
    case GestureMode::offsetMath:
        state_.mathOffset += change;
        break;
    case GestureMode::trigger:
        break;
    }
    state_.lastPanPosition = position;
    update();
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
    const bool spectrum = state_.advancedMode == AdvancedMode::fft;
    int timebase = state_.timebaseIndex;
    if (side == Side::right && timebase < 8)
        ++timebase;
    if (side == Side::left && timebase > 0)
        --timebase;
    int* target = spectrum                                  ? &state_.mathScaleIndex
                  : state_.scaleMode == ScaleMode::scaleCh1 ? &state_.ch1ScaleIndex
                  : state_.scaleMode == ScaleMode::scaleCh2 ? &state_.ch2ScaleIndex
                                                            : &state_.mathScaleIndex;
    int scale = *target;
    if (side == Side::top && scale > 0)
        --scale;
    if (side == Side::bottom && scale < 7)
        ++scale;

    if (timebase != state_.timebaseIndex) {
        state_.timebaseIndex = timebase;
        if (spectrum) {
            // The spectrum's scale starts afresh at another sampling rate.
            state_.resetSpectrumScale();
        }
        update();
        watchCommand(
            device_->setSamplingRate(samplingRateCodes[static_cast<std::size_t>(timebase)]),
            tr("Time base could not be set: %1"));
    }
    if (scale != *target) {
        *target = scale;
        if (spectrum)
            recomputeHeldSpectrum(); // the dB zoom of a held frame
        update();
        if (!spectrum && target == &state_.ch1ScaleIndex)
            updateVerticalScale(1, scale);
        else if (!spectrum && target == &state_.ch2ScaleIndex)
            updateVerticalScale(2, scale);
    }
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
    case 1:
        return {state_.cursorV1Ch1, state_.cursorV2Ch1};
    case 2:
        return {state_.cursorV1Ch2, state_.cursorV2Ch2};
    default:
        return {state_.cursorV1Math, state_.cursorV2Math};
    }
}

void ScopeScreenState::setCursorV1(double divisions) {
    (state_.measureMode == 1   ? state_.cursorV1Ch1
     : state_.measureMode == 2 ? state_.cursorV1Ch2
                               : state_.cursorV1Math) = divisions;
    update();
}

void ScopeScreenState::setCursorV2(double divisions) {
    (state_.measureMode == 1   ? state_.cursorV2Ch1
     : state_.measureMode == 2 ? state_.cursorV2Ch2
                               : state_.cursorV2Math) = divisions;
    update();
}

void ScopeScreenState::setMeasureType(int channel, MeasureType type) {
    (channel == 1 ? state_.ch1MeasureType : state_.ch2MeasureType) = type;
    update();
}

} // namespace vesk
