#pragma once

// A control command is sent without anybody waiting for it; when it is lost for good the user must
// still hear of it, or the device keeps another setting than the one chosen without a word.

#include "device/device.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace vesk {

// Waits for the command and, when it failed for good, calls `tell` with the reason in a few plain
// words. A command that a newer one for the same setting overtook says nothing: the newer one
// speaks for the setting. Gives the command's result.
QCoro::Task<DeviceResult<Done>> noticeWhenCommandFails(QCoro::Task<DeviceResult<Done>> command,
                                                       std::function<void(QString reason)> tell);

} // namespace vesk
