#include "generator/signal_generator_panel_state.h"

#include "common/clock.h"
#include "common/number_format.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// The typed number, or none for text that is not one. A number beyond what a double holds
// ("1e999") and "inf" read as an infinity of their sign, so that clamping takes them to a limit.
std::optional<double> parseNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (std::isinf(value) || (ok && !std::isnan(value)))
        return value;
    return std::nullopt;
}

} // namespace

SignalGeneratorPanelState::SignalGeneratorPanelState(GeneratorController& controller,
                                                     QObject* parent)
    : QObject(parent), controller_(controller), shown_(controller.settings()),
      localFrequency_(shown_.frequency), localVoltage_(shown_.dcLevel),
      frequencyText_(formatFixed(localFrequency_, 1)), voltageText_(formatFixed(localVoltage_, 2)),
      lastArbSlot_(arbitrarySlotOf(shown_.waveform).value_or(0)) {
    connect(&controller_, &GeneratorController::changed, this, &SignalGeneratorPanelState::follow);
}

SignalGeneratorPanelState::~SignalGeneratorPanelState() {
    dispose();
}

void SignalGeneratorPanelState::dispose() {
    open_ = false;
    frequencyThrottle_.trailing.reset();
    voltageThrottle_.trailing.reset();
}

void SignalGeneratorPanelState::follow() {
    const GeneratorSettings previous = shown_;
    shown_ = controller_.settings();
    if (const auto slot = arbitrarySlotOf(shown_.waveform))
        lastArbSlot_ = *slot;
    if (shown_.frequency != previous.frequency &&
        std::fabs(shown_.frequency - localFrequency_) > frequencyEchoTolerance) {
        localFrequency_ = shown_.frequency;
        if (!editingFrequency_)
            frequencyText_ = formatFixed(localFrequency_, 1);
    }
    if (shown_.dcLevel != previous.dcLevel &&
        std::fabs(shown_.dcLevel - localVoltage_) > voltageEchoTolerance) {
        localVoltage_ = shown_.dcLevel;
        if (!editingVoltage_)
            voltageText_ = formatFixed(localVoltage_, 2);
    }
    emit changed();
}

void SignalGeneratorPanelState::editFrequencyText(const QString& text) {
    frequencyText_ = text;
    editingFrequency_ = true;
}

void SignalGeneratorPanelState::editVoltageText(const QString& text) {
    voltageText_ = text;
    editingVoltage_ = true;
}

void SignalGeneratorPanelState::setFrequencyStep(double step) {
    frequencyStep_ = step;
    emit changed();
}

void SignalGeneratorPanelState::setVoltageStep(double step) {
    voltageStep_ = step;
    emit changed();
}

void SignalGeneratorPanelState::selectWaveform(Waveform waveform) {
    controller_.setWaveform(waveform);
}

void SignalGeneratorPanelState::send(Sent which, double value) {
    if (which == Sent::frequency)
        controller_.setFrequency(value);
    else
        controller_.setDcLevel(value);
}

void SignalGeneratorPanelState::throttle(Throttle& t, double value, Sent which,
                                         const double& current) {
    const std::int64_t now = Scheduler::current().nowMs();
    t.trailing.reset();
    if (!t.lastSendMs || now - *t.lastSendMs > throttleMs) {
        t.lastSendMs = now;
        send(which, value);
        return;
    }
    // Too soon after the last send: the value current when the timer fires goes out then.
    t.trailing = Scheduler::current().createTimer();
    t.trailing->setSingleShot(true);
    Throttle* pending = &t;
    // The member the value is read from when the timer fires, by address: a lambda that captures
    // a reference parameter by reference may keep the parameter's own address, gone by then.
    const double* latest = &current;
    connect(t.trailing.get(), &Timer::timeout, this, [this, pending, which, latest] {
        if (!open_)
            return;
        pending->lastSendMs = Scheduler::current().nowMs();
        send(which, *latest);
    });
    t.trailing->start(throttleMs);
}

void SignalGeneratorPanelState::onFreqChangedThrottled(double frequency) {
    localFrequency_ = frequency;
    frequencyText_ = formatFixed(frequency, 1);
    editingFrequency_ = false;
    emit changed();
    throttle(frequencyThrottle_, frequency, Sent::frequency, localFrequency_);
}

void SignalGeneratorPanelState::onVoltChangedThrottled(double volts) {
    localVoltage_ = volts;
    voltageText_ = formatFixed(volts, 2);
    editingVoltage_ = false;
    emit changed();
    throttle(voltageThrottle_, volts, Sent::dcLevel, localVoltage_);
}

void SignalGeneratorPanelState::submitFreq(const QString& text) {
    const double value = parseNumber(text).value_or(minFrequency);
    onFreqChangedThrottled(std::clamp(value, minFrequency, maxFrequency));
}

void SignalGeneratorPanelState::submitVolt(const QString& text) {
    const double value = parseNumber(text).value_or(minVoltage);
    onVoltChangedThrottled(std::clamp(value, minVoltage, maxVoltage));
}

void SignalGeneratorPanelState::stepFrequency(int direction) {
    onFreqChangedThrottled(
        std::clamp(localFrequency_ + direction * frequencyStep_, minFrequency, maxFrequency));
}

void SignalGeneratorPanelState::stepVoltage(int direction) {
    onVoltChangedThrottled(
        std::clamp(localVoltage_ + direction * voltageStep_, minVoltage, maxVoltage));
}

double SignalGeneratorPanelState::sliderPosition(double frequency) {
    const double f = std::clamp(frequency, minFrequency, maxFrequency);
    return std::log(f / minFrequency) / std::log(maxFrequency / minFrequency);
}

double SignalGeneratorPanelState::frequencyAt(double position) {
    return minFrequency * std::pow(maxFrequency / minFrequency, position);
}

QCoro::Task<> SignalGeneratorPanelState::handleArbTap() {
    if (isArb()) {
        emit slotPickerRequested();
        co_return;
    }
    QPointer<SignalGeneratorPanelState> self(this);
    const int slot = lastArbSlot_;
    auto check = controller_.checkArbSupported();
    const bool supported = co_await std::move(check);
    if (!self || !open_ || !supported)
        co_return;
    controller_.playArbitrarySlot(slot);
}

QCoro::Task<> SignalGeneratorPanelState::handleArbLongPress() {
    QPointer<SignalGeneratorPanelState> self(this);
    auto check = controller_.checkArbSupported();
    const bool supported = co_await std::move(check);
    if (!self || !open_ || !supported)
        co_return;
    controller_.openArbitraryEditor(arbSlot());
}

void SignalGeneratorPanelState::chooseArbSlot(int slot) {
    controller_.playArbitrarySlot(slot);
}

QString SignalGeneratorPanelState::formatFreqStep(double step) {
    if (step >= 1000)
        return formatFixed(step / 1000, 0) + QStringLiteral(" kHz");
    return formatFixed(step, step == 0.1 ? 1 : 0) + QStringLiteral(" Hz");
}

QString SignalGeneratorPanelState::formatVoltStep(double step) {
    return formatFixed(step, step == 0.01 ? 2 : 1) + QStringLiteral(" V");
}

} // namespace vesk
