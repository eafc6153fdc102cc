#pragma once

// The gates of the features that need newer device firmware, and the recalibration of the
// device's converter, each explaining itself to the user when it cannot go on.

#include "device/device.h"
#include "device/firmware_version.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class Presenter;

// What a gate or the calibration needs of the screen that runs it.
struct GateContext {
    std::shared_ptr<Device> device;
    Presenter& presenter;
    // Whether the screen is still shown; every step after a wait asks it first.
    std::function<bool()> stillShown;
};

// True when the device can run arbitrary waveforms; otherwise explains in a dialog and answers
// false.
QCoro::Task<bool> checkArbSupported(GateContext context);
QCoro::Task<bool> checkCalibrationSupported(GateContext context);
QCoro::Task<bool> checkPianoSupported(GateContext context);

// Recalibrates the device's converter: gate, confirmation, the request, then status polls every
// 500 ms until the device reports it is done or 15 s passed.
QCoro::Task<> runCalibration(GateContext context);

} // namespace vesk
