#pragma once

// The recalibration of one device's converter, however many buttons ask for it: one run at a time,
// and a request while one runs is refused with a word.

#include "device/device.h"
#include "shell/screen_context.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>

namespace vesk {

class Recalibration : public QObject {
    Q_OBJECT
public:
    Recalibration(const ScreenContext& context, std::shared_ptr<Device> device,
                  QObject* parent = nullptr);

    // Gate, confirmation, the request and the polls (see runCalibration).
    QCoro::Task<> run();
    bool isRunning() const { return running_; }
    // The screen that asked went away: a run still going says nothing more.
    void close() { open_ = false; }

private:
    ScreenContext context_;
    std::shared_ptr<Device> device_;
    bool running_ = false;
    bool open_ = true;
};

} // namespace vesk
