#pragma once

#include "generator/signal_generator_panel_state.h"

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;

namespace vesk {

// The generator's controls under the chart: waveform segments and the ARB button on the left;
// the frequency (or, for DC, the level) with step buttons, step choice and slider on the right.
// It draws its state and forwards the user's actions to it; the generator controller sends.
class SignalGeneratorPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int margin = 16;

    explicit SignalGeneratorPanel(GeneratorController& controller, QWidget* parent = nullptr);
    ~SignalGeneratorPanel() override;

    SignalGeneratorPanelState& state() const { return *state_; }
    QPushButton* arbButton() const { return arb_; }
    QLineEdit* frequencyField() const { return frequencyField_; }
    QLineEdit* voltageField() const { return voltageField_; }
    QSlider* frequencySlider() const { return frequencySlider_; }
    QSlider* voltageSlider() const { return voltageSlider_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int sliderSteps = 10000;

    // One row of controls for a value: label, minus, field, plus, step choice, and a slider.
    struct ValueRow {
        QString label;
        int fieldWidth;
        std::vector<double> steps;
        QString (*stepText)(double);
        int sliderSteps;
        std::function<void(int)> step;
        std::function<void(const QString&)> edit;
        std::function<void(const QString&)> submit;
        std::function<void(double)> chooseStep;
        std::function<void(int)> slide;
        QLineEdit** fieldOut;
        QComboBox** stepsOut;
        QSlider** sliderOut;
    };
    QWidget* buildValueRow(const ValueRow& row);
    QWidget* buildFrequencyControls();
    QWidget* buildVoltageControls();
    void refresh();
    void showSlotPicker();

    SignalGeneratorPanelState* state_;
    std::array<QPushButton*, 4> segments_{};
    QPushButton* arb_ = nullptr;
    QStackedWidget* controls_ = nullptr;
    QLineEdit* frequencyField_ = nullptr;
    QLineEdit* voltageField_ = nullptr;
    QComboBox* frequencySteps_ = nullptr;
    QComboBox* voltageSteps_ = nullptr;
    QSlider* frequencySlider_ = nullptr;
    QSlider* voltageSlider_ = nullptr;
};

} // namespace vesk
