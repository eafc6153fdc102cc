// The named steps of the oscilloscope's controls that the keys call and the gestures share.

#include "scope/scope_screen_state.h"

#include "scope/trace_processing.h"
#include "signal/display_geometry.h"

#include <algorithm>

namespace vesk {

namespace {
// The trigger stays far enough from the window's ends for the trace around it to show.
constexpr double firstTriggerPosition = 10.0;
constexpr double lastTriggerPosition = 246.0;
// One key press moves the trigger point by one of the ten columns.
constexpr double triggerPositionStep = DisplayGeometry::windowPositions / DisplayGeometry::columns;
} // namespace

bool ScopeScreenState::stepTimebase(int steps) {
    const Timebase timebase = state_.timebase().stepped(steps);
    if (timebase == state_.timebase())
        return false;
    setTimebase(timebase);
    return true;
}

void ScopeScreenState::setTimebase(Timebase timebase) {
    state_.timebaseIndex = timebase.index();
    if (state_.advancedMode == AdvancedMode::fft)
        state_.resetSpectrumScale(); // it starts afresh at another sampling rate
    update();
    watchCommand(device_->setTimebase(timebase), tr("Time base could not be set: %1"));
}

bool ScopeScreenState::stepVoltsPerDiv(int channel, int steps) {
    // The steps run from the largest scale down.
    const GainStep step = state_.gainStep(channel).stepped(-steps);
    if (step == state_.gainStep(channel))
        return false;
    setVoltsPerDiv(channel, step);
    return true;
}

void ScopeScreenState::setVoltsPerDiv(int channel, GainStep step) {
    (channel == 1 ? state_.ch1ScaleIndex : state_.ch2ScaleIndex) = step.index();
    update();
    updateVerticalScale(channel, step);
}

std::pair<double, double> ScopeScreenState::triggerLevelRange() const {
    const int source = state_.triggerSource();
    const auto edge = [&](double divisions) {
        return divisionsToVolts(divisions, state_.scaleIndex(source), state_.offset(source));
    };
    return {edge(-DisplayGeometry::top), edge(DisplayGeometry::top)};
}

void ScopeScreenState::moveTrigger(double level, double position) {
    // The level stays on the display of the trigger's channel.
    const auto [lowest, highest] = triggerLevelRange();
    level = std::clamp(level, lowest, highest);
    position = std::clamp(position, firstTriggerPosition, lastTriggerPosition);
    startTriggerFade();
    if (state_.fetchMode == FetchMode::pause) {
        rewindowHeldFrame(state_, level, position);
    } else {
        // Takes effect with the next frame.
        state_.triggerLevel = level;
        state_.triggerPosition = position;
    }
    update();
}

bool ScopeScreenState::stepTriggerLevel(int steps) {
    const double before = state_.triggerLevel;
    const double perDivision = state_.gainStep(state_.triggerSource()).voltsPerDiv();
    moveTrigger(before + steps * levelStepDivisions * perDivision, state_.triggerPosition);
    return state_.triggerLevel != before;
}

bool ScopeScreenState::stepTriggerPosition(int steps) {
    const double before = state_.triggerPosition;
    moveTrigger(state_.triggerLevel, before + steps * triggerPositionStep);
    return state_.triggerPosition != before;
}

GestureMode ScopeScreenState::offsetTarget() const {
    return state_.gestureMode == GestureMode::trigger ? GestureMode::offsetCh1 : state_.gestureMode;
}

void ScopeScreenState::shiftOffset(double divisions) {
    switch (offsetTarget()) {
    case GestureMode::offsetCh2:
        state_.ch2Offset += divisions;
        break;
    case GestureMode::offsetMath:
        state_.mathOffset += divisions;
        break;
    default:
        state_.ch1Offset += divisions;
        break;
    }
    update();
}

bool ScopeScreenState::stepOffset(int steps) {
    shiftOffset(steps * offsetStepDivisions);
    return steps != 0;
}

} // namespace vesk
