#pragma once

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

// Waveform codes of the generator: the four shapes, then arbitrary slots 0..3 as 4..7.
inline constexpr int dcWaveform = 3;
inline constexpr int firstArbitraryWaveform = 4;

// What the scope screen hands to the generator panel on every rebuild.
struct GeneratorInputs {
    int waveform = 0;
    double frequency = 1000.0;
    double dcVoltage = 0.0;
    std::function<void(int)> onWaveformChanged;
    std::function<void(double)> onFrequencyChanged;
    std::function<void(double)> onVoltageChanged;
    std::function<void(int)> onEditArb;
    // Whether the device supports arbitrary waveforms; explains itself when it answers false.
    std::function<QCoro::Task<bool>()> checkArbSupported;
};

// The generator panel's state: the frequency and DC level shown and last asked for, their texts
// and steps, and the throttles that send a dragged value about three times a second and the last
// value once more at the end. It sends nothing itself: the callbacks of the inputs do.
class SignalGeneratorPanelState : public QObject {
    Q_OBJECT
public:
    static constexpr double minFrequency = 0.3;
    static constexpr double maxFrequency = 15258.0;
    static constexpr double minVoltage = 0.0;
    static constexpr double maxVoltage = 5.0;
    static constexpr int throttleMs = 300;
    static constexpr std::array<double, 5> frequencySteps{0.1, 1, 10, 100, 1000};
    static constexpr std::array<double, 3> voltageSteps{0.01, 0.1, 1.0};
    // An echo of the value the user set, as the device reports it back, is not shown over it.
    static constexpr double frequencyEchoTolerance = 0.1;
    static constexpr double voltageEchoTolerance = 0.001;

    explicit SignalGeneratorPanelState(GeneratorInputs inputs, QObject* parent = nullptr);
    ~SignalGeneratorPanelState() override;

    // New inputs after a rebuild of the scope screen.
    void setInputs(GeneratorInputs inputs);
    const GeneratorInputs& inputs() const { return inputs_; }
    // Cancels both trailing sends (the panel went away).
    void dispose();

    bool isArb() const { return inputs_.waveform >= firstArbitraryWaveform; }
    int arbSlot() const {
        return isArb() ? inputs_.waveform - firstArbitraryWaveform : lastArbSlot_;
    }
    bool showsDc() const { return inputs_.waveform == dcWaveform; }

    double localFrequency() const { return localFrequency_; }
    double localVoltage() const { return localVoltage_; }
    const QString& frequencyText() const { return frequencyText_; }
    const QString& voltageText() const { return voltageText_; }
    // What the user typed so far (submitted later).
    void editFrequencyText(const QString& text) { frequencyText_ = text; }
    void editVoltageText(const QString& text) { voltageText_ = text; }
    double frequencyStep() const { return frequencyStep_; }
    double voltageStep() const { return voltageStep_; }
    void setFrequencyStep(double step);
    void setVoltageStep(double step);

    // A waveform segment: sent at once, without throttling.
    void selectWaveform(int code);
    void onFreqChangedThrottled(double frequency);
    void onVoltChangedThrottled(double volts);
    // Enter, "done" or a tap outside the field: unreadable text counts as the lower limit.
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
    void throttle(Throttle& t, double value, const std::function<void(double)>& send,
                  const double& current);

    GeneratorInputs inputs_;
    bool open_ = true;
    double localFrequency_;
    double localVoltage_;
    QString frequencyText_;
    QString voltageText_;
    double frequencyStep_ = 1.0;
    double voltageStep_ = 0.1;
    int lastArbSlot_ = 0;
    Throttle frequencyThrottle_;
    Throttle voltageThrottle_;
};

} // namespace vesk
