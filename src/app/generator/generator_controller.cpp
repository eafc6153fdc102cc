#include "generator/generator_controller.h"

#include "firmware/firmware_gates.h"
#include "generator/arbitrary_editor_route.h"
#include "shell/command_notice.h"
#include "shell/navigator.h"

#include <QPointer>

namespace vesk {

GeneratorController::GeneratorController(const ScreenContext& context,
                                         std::shared_ptr<Device> device, QObject* parent)
    : QObject(parent), context_(context), device_(std::move(device)) {}

void GeneratorController::setWaveform(int code) {
    settings_.waveform = code;
    emit changed();
    watch(device_->setWaveform(code), tr("Waveform could not be set: %1"));
}

void GeneratorController::setFrequency(double hertz) {
    settings_.frequency = hertz;
    emit changed();
    watch(device_->setFrequency(hertz), tr("Frequency could not be set: %1"));
}

void GeneratorController::setDcLevel(double volts) {
    settings_.dcLevel = volts;
    emit changed();
    watch(device_->setDcLevel(volts), tr("DC level could not be set: %1"));
}

void GeneratorController::watch(QCoro::Task<DeviceResult<Done>> command, QString text) {
    QPointer<GeneratorController> self(this);
    noticeWhenCommandFails(std::move(command), context_.presenter, std::move(text),
                           [self] { return self && self->open_; });
}

void GeneratorController::applyDeviceParams(const DeviceParams& params) {
    const GeneratorSettings before = settings_;
    if (params.frequency)
        settings_.frequency = *params.frequency;
    if (params.waveform)
        settings_.waveform = *params.waveform;
    if (const auto volts = params.dcVolts())
        settings_.dcLevel = *volts;
    if (settings_.frequency != before.frequency || settings_.waveform != before.waveform ||
        settings_.dcLevel != before.dcLevel)
        emit changed();
}

QCoro::Task<bool> GeneratorController::checkArbSupported() {
    QPointer<GeneratorController> self(this);
    GateContext gate{device_, context_.presenter, [self] { return self && self->open_; }};
    return vesk::checkArbSupported(std::move(gate));
}

std::optional<std::vector<int>> GeneratorController::cachedSlot(int slot) const {
    if (auto it = slotCache_.find(slot); it != slotCache_.end())
        return it->second;
    return std::nullopt;
}

void GeneratorController::openArbitraryEditor(int slot) {
    QPointer<GeneratorController> self(this);
    context_.navigator.open(ArbitraryEditorRoute{slot, device_, cachedSlot(slot),
                                                 [self, slot](const std::vector<int>& samples) {
                                                     if (self)
                                                         self->slotCache_[slot] = samples;
                                                 }});
}

} // namespace vesk
