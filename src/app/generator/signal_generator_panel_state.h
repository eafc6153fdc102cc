#pragma once

#include "generator/generator_controller.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class Timer;

// The generator panel's state: the frequency and DC level shown and last asked for, their texts
// and steps, and the throttles that send a dragged value about three times a second and the last
// value once more at the end. It follows the generator controller and sends through it.
class SignalGeneratorPanelState : public QObject {
    Q_OBJECT
public:
    // The generator's own limits: what the fields and sliders clamp to.
    static constexpr double minFrequency = GeneratorController::minFrequency;
    static constexpr double maxFrequency = GeneratorController::maxFrequency;
    static constexpr double minVoltage = GeneratorController::minDcLevel;
    static constexpr double maxVoltage = GeneratorController::maxDcLevel;
    static constexpr int throttleMs = 300;
    static constexpr std::array<double, 5> frequencySteps{0.1, 1, 10, 100, 1000};
    static constexpr std::array<double, 3> voltageSteps{0.01, 0.1, 1.0};
    // An echo of the value the user set, as the device reports it back, is not shown over it.
    static constexpr double frequencyEchoTolerance = 0.1;
    static constexpr double voltageEchoTolerance = 0.001;

    explicit SignalGeneratorPanelState(GeneratorController& controller, QObject* parent = nullptr);
    ~SignalGeneratorPanelState() override;

    // What the generator plays, as the controller last said.
    const GeneratorSettings& settings() const { return shown_; }
    // Cancels both trailing sends (the panel went away).
    void dispose();

    bool isArb() const { return arbitrarySlotOf(shown_.waveform).has_value(); }
    int arbSlot() const { return arbitrarySlotOf(shown_.waveform).value_or(lastArbSlot_); }
    bool showsDc() const { return shown_.waveform == Waveform::dc; }

    double localFrequency() const { return localFrequency_; }
    double localVoltage() const { return localVoltage_; }
    // What a field shows: while the user types, what they typed; otherwise the value last sent
    // (after Enter, the value that went out, not the text that was typed) or the device's echo.
    const QString& frequencyText() const { return frequencyText_; }
    const QString& voltageText() const { return voltageText_; }
    // What the user typed so far (submitted later); an echo of the device does not replace it.
    void editFrequencyText(const QString& text);
    void editVoltageText(const QString& text);
    double frequencyStep() const { return frequencyStep_; }
    double voltageStep() const { return voltageStep_; }
    void setFrequencyStep(double step);
    void setVoltageStep(double step);

    // A waveform segment: sent at once, without throttling.
    void selectWaveform(Waveform waveform);
    void onFreqChangedThrottled(double frequency);
    void onVoltChangedThrottled(double volts);
    // Enter, "done" or a tap outside the field: unreadable text counts as the lower limit; a
    // number too large to hold ("1e999", "inf") is above the upper limit and gives it.
    void submitFreq(const QString& text);
    void submitVolt(const QString& text);
    // The minus (-1) and plus (+1) buttons.
    void stepFrequency(int direction);
    void stepVoltage(int direction);

    // The logarithmic slider spans the frequency limits over 0..1.
    static double sliderPosition(double frequency);
    static double frequencyAt(double position);

    // The ARB button: in arbitrary mode it asks for the slot picker; otherwise, once the firmware
    // check passed, it switches to the last arbitrary slot.
    QCoro::Task<> handleArbTap();
    // A long press opens the editor for the slot, once the firmware check passed.
    QCoro::Task<> handleArbLongPress();
    void chooseArbSlot(int slot);

    static QString formatFreqStep(double step);
    static QString formatVoltStep(double step);

signals:
    void changed();
    void slotPickerRequested();

private:
    struct Throttle {
        std::optional<std::int64_t> lastSendMs;
        std::unique_ptr<Timer> trailing;
    };
    // Which of the controller's values a throttle sends.
    enum class Sent { frequency, dcLevel };
    void send(Sent which, double value);
    void throttle(Throttle& t, double value, Sent which, const double& current);
    // The controller's settings changed: an echo of what the user set is not shown over it.
    void follow();

    GeneratorController& controller_;
    GeneratorSettings shown_;
    bool open_ = true;
    double localFrequency_;
    double localVoltage_;
    QString frequencyText_;
    QString voltageText_;
    bool editingFrequency_ = false;
    bool editingVoltage_ = false;
    double frequencyStep_ = 1.0;
    double voltageStep_ = 0.1;
    int lastArbSlot_ = 0;
    Throttle frequencyThrottle_;
    Throttle voltageThrottle_;
};

} // namespace vesk
