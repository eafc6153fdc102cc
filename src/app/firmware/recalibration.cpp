#include "firmware/recalibration.h"

#include "firmware/firmware_gates.h"
#include "shell/presenter.h"

#include <QCoreApplication>
#include <QPointer>

namespace vesk {

Recalibration::Recalibration(const ScreenContext& context, std::shared_ptr<Device> device,
                             QObject* parent)
    : QObject(parent), context_(context), device_(std::move(device)) {}

QCoro::Task<> Recalibration::run() {
    if (running_) {
        // A second run would send the device a second calibration request in the middle of the
        // first.
        if (open_)
            context_.presenter.showNotice(
                QCoreApplication::translate("FirmwareGates", "Calibration is already running."));
        co_return;
    }
    QPointer<Recalibration> self(this);
    running_ = true;
    GateContext gate{device_, context_.presenter, [self] { return self && self->open_; }};
    auto running = runCalibration(std::move(gate));
    co_await std::move(running);
    if (self)
        running_ = false;
}

} // namespace vesk
