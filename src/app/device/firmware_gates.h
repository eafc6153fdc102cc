#pragma once

// Features that need newer device firmware (arbitrary waveforms from 2.1.0, on-demand
// recalibration from 2.2.0, the piano from 2.0.0), the reading of the firmware version, and the
// recalibration of the device's converter, each explaining itself to the user.

#include "device/device.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class Presenter;

using Semver = std::array<int, 3>;

// The first "v?major[.minor[.patch]]" anywhere in the trimmed text; missing parts count as 0.
std::optional<Semver> parseSemver(const std::optional<QString>& text);
// True from 2.<minor> on (any 3.x and later too); the patch number never matters.
bool isVersionAtLeast(const std::optional<QString>& text, int minor);
std::optional<int> parseMajorVersion(const std::optional<QString>& text);
// Whether a device running this firmware has the feature.
bool firmwareSupports(const std::optional<QString>& version, Feature feature);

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
