#pragma once

#include "scope/scope_types.h"

#include <QColor>
#include <QWidget>

#include <vector>

class QPropertyAnimation;

namespace vesk {

class RoundButton;
class ScopeActions;

// The control bar's inputs, in the order the bar declares them: what it shows, nothing it does.
struct ControlBarInputs {
    bool isExpanded = true;
    int triggerChannel = 1;
    bool isRisingEdge = true;
    QColor triggerModeColor;
    QColor offsetModeColor;
    QColor scaleModeColor;
    ChannelSelection channelSelection = ChannelSelection::both;
    QString channelLabel;
    FetchMode fetchMode = FetchMode::play;
    bool isGeneratorVisible = false;
    MainView multimeterMode = MainView::chart;
    MeasureMode measureMode = MeasureMode::off;
    MathMode mathMode = MathMode::off;
    AdvancedMode advancedMode = AdvancedMode::off;
    bool operator==(const ControlBarInputs&) const = default;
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
// follows from the inputs, and every press triggers the button's command, whose tooltip and
// accessible name the button shows.
class ScopeControlBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;
    static constexpr int animationMs = 200;
    static const QColor grey;

    // The commands outlive the bar.
    explicit ScopeControlBar(const ScopeActions& actions, QWidget* parent = nullptr);
    // Updates the buttons when the inputs differ from the last ones.
    void setInputs(const ControlBarInputs& inputs);

    RoundButton* button(ControlButton which) const {
        return buttons_.at(static_cast<std::size_t>(which));
    }

private:
    void relayout(bool animate);
    // The state each button shows, in words, for a screen reader.
    void describeState();

    const ScopeActions& actions_;
    ControlBarInputs inputs_;
    bool shown_ = false; // inputs_ are on the buttons
    std::vector<RoundButton*> buttons_;
    QWidget* rest_; // every button but the first; shrinks to zero width when collapsed
    QPropertyAnimation* animation_;
    bool laidOutExpanded_ = true;
};

} // namespace vesk
