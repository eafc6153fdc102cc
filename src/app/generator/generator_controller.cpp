#include "generator/generator_controller.h"

#include "device/command_notice.h"
#include "firmware/firmware_gates.h"
#include "generator/arbitrary_editor_route.h"
#include "shell/navigator.h"

#include <QPointer>

namespace vesk {

GeneratorController::GeneratorController(const ScreenContext& context,
                                         std::shared_ptr<Device> device, QObject* parent)
    : QObject(parent), context_(context), device_(std::move(device)) {}

namespace {

CommandAnswer refusedSlot() {
    return CommandAnswer::refused(
        GeneratorController::tr("The generator has arbitrary-waveform slots 0 to %1.")
            .arg(arbitrarySlotCount - 1));
}

} // namespace

void GeneratorController::setWaveform(Waveform waveform) {
    settings_.waveform = waveform;
    emit changed();
    watch(device_->setWaveform(waveform), tr("Waveform could not be set: %1"));
}

CommandAnswer GeneratorController::playArbitrarySlot(int slot) {
    const auto waveform = arbitraryWaveform(slot);
    if (!waveform)
        return refusedSlot();
    setWaveform(*waveform);
    return CommandAnswer::accepted();
}

CommandAnswer GeneratorController::setFrequency(double hertz) {
    if (!(hertz >= minFrequency && hertz <= maxFrequency)) // NaN too
        return CommandAnswer::refused(
            tr("The generator takes %1 Hz to %2 Hz.")
                .arg(QString::number(minFrequency), QString::number(maxFrequency)));
    settings_.frequency = hertz;
    emit changed();
    watch(device_->setFrequency(hertz), tr("Frequency could not be set: %1"));
    return CommandAnswer::accepted();
}

CommandAnswer GeneratorController::setDcLevel(double volts) {
    if (!(volts >= minDcLevel && volts <= maxDcLevel))
        return CommandAnswer::refused(
            tr("The generator takes a DC level of %1 V to %2 V.")
                .arg(QString::number(minDcLevel), QString::number(maxDcLevel)));
    settings_.dcLevel = volts;
    emit changed();
    watch(device_->setDcLevel(volts), tr("DC level could not be set: %1"));
    return CommandAnswer::accepted();
}

void GeneratorController::watch(QCoro::Task<DeviceResult<Done>> command, QString text) {
    QPointer<GeneratorController> self(this);
    ++inFlight_;
    auto told = noticeWhenCommandFails(std::move(command), [self, text](const QString& reason) {
        if (self && self->open_)
            self->context_.presenter.showNotice(text.arg(reason));
    });
    std::move(told).then([self](const DeviceResult<Done>&) {
        if (self && --self->inFlight_ == 0)
            emit self->commandsSettled();
    });
}

void GeneratorController::applyDeviceParams(const DeviceParams& params) {
    const GeneratorSettings before = settings_;
    if (params.frequency)
        settings_.frequency = *params.frequency;
    if (const auto waveform = params.playedWaveform())
        settings_.waveform = *waveform;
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

CommandAnswer GeneratorController::openArbitraryEditor(int slot) {
    if (!arbitraryWaveform(slot))
        return refusedSlot();
    QPointer<GeneratorController> self(this);
    context_.navigator.open(ArbitraryEditorRoute{slot, device_, cachedSlot(slot),
                                                 [self, slot](const std::vector<int>& samples) {
                                                     if (self)
                                                         self->slotCache_[slot] = samples;
                                                 }});
    return CommandAnswer::accepted();
}

} // namespace vesk
