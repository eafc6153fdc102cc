#pragma once

#include "scope/scope_types.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QPropertyAnimation;

namespace vesk {

class RoundButton;

// The control bar's inputs, in the order the bar declares them.
struct ControlBarInputs {
    bool isExpanded = true;
    std::function<void()> onToggleExpanded;
    int triggerChannel = 1;
    std::function<void(int)> onTriggerChannelChanged;
    bool isRisingEdge = true;
    std::function<void(bool)> onTriggerEdgeChanged;
    std::function<void(UIMode)> onUIModeSelected;
    QColor triggerModeColor;
    QColor offsetModeColor;
    QColor scaleModeColor;
    int channelSelection = 0;
    std::function<void(int)> onChannelSelectionChanged;
    QString channelLabel;
    FetchMode fetchMode = FetchMode::play;
    std::function<void()> onToggleFetching;
    std::function<void()> onSaveCsv;
    bool isGeneratorVisible = false;
    std::function<void()> onToggleGenerator;
    int multimeterMode = 0;
    std::function<void()> onMultimeterPressed;
    int measureMode = 0;
    std::function<void()> onMeasureModePressed;
    int mathMode = 0;
    std::function<void()> onMathModePressed;
    AdvancedMode advancedMode = AdvancedMode::off;
    std::function<void()> onToggleAdvancedMode;
    std::function<void()> onPianoMode;
    std::function<void()> onDeviceInfo;
    std::function<void()> onUserManual;
};

// The buttons of the bar, in their order along the row.
enum class ControlButton {
    expand,        // show or hide the rest of the row
    triggerSource, // T: CH1 or CH2
    triggerEdge,
    triggerMode, // the three gesture modes
    offsetMode,
    scaleMode,
    channels, // channels shown: 1/2, CH1, CH2
    run,      // run / single / stop; save as CSV on a long or secondary press
    multimeter,
    measure,
    math,
    advanced, // XY / FFT; the piano on a long press
    generator,
    info, // device information; the user manual on a long press
};
inline constexpr int controlButtonCount = static_cast<int>(ControlButton::info) + 1;

// The row of round buttons over the chart's top-left corner. Stateless: every label and colour
// follows from the inputs and every press goes to a callback.
class ScopeControlBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;
    static constexpr int animationMs = 200;
    static const QColor grey;

    explicit ScopeControlBar(QWidget* parent = nullptr);
    void setInputs(ControlBarInputs inputs);

    RoundButton* button(ControlButton which) const {
        return buttons_.at(static_cast<std::size_t>(which));
    }

private:
    void call(const std::function<void()>& f) const {
        if (f)
            f();
    }
    void relayout(bool animate);

    ControlBarInputs inputs_;
    std::vector<RoundButton*> buttons_;
    QWidget* rest_; // every button but the first; shrinks to zero width when collapsed
    QPropertyAnimation* animation_;
    bool laidOutExpanded_ = true;
};

} // namespace vesk
