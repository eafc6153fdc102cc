#include "scope/ui/scope_control_bar.h"

#include "common/ui/round_button.h"
#include "settings/app_colors.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>

namespace vesk {

const QColor ScopeControlBar::grey(0xFF616161);

namespace {
const QColor red(0xFFF44336);
const QColor orange(0xFFFF9800);
const QColor green(0xFF4CAF50);
const QColor deepPurple(0xFF673AB7);
const QColor blueGrey(0xFF607D8B);
} // namespace

ScopeControlBar::ScopeControlBar(QWidget* parent)
    : QWidget(parent), rest_(new QWidget(this)),
      animation_(new QPropertyAnimation(rest_, "maximumWidth", this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    auto* restRow = new QHBoxLayout(rest_);
    restRow->setContentsMargins(0, 0, 0, 0);
    restRow->setSpacing(spacing);
    for (int i = 0; i < 14; ++i) {
        auto* b = new RoundButton();
        buttons_.push_back(b);
        if (i == 0)
            row->addWidget(b);
        else
            restRow->addWidget(b);
    }
    row->addWidget(rest_);
    row->addStretch(1);
    animation_->setDuration(animationMs);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation_, &QPropertyAnimation::valueChanged, this, [this] { adjustSize(); });
    connect(animation_, &QPropertyAnimation::finished, this, [this] {
        if (inputs_.isExpanded)
            rest_->setMaximumWidth(QWIDGETSIZE_MAX); // the row may change with the modes
        adjustSize();
    });

    // Each button reads the current inputs when pressed.
    connect(button(0), &QAbstractButton::clicked, this, [this] { call(inputs_.onToggleExpanded); });
    connect(button(1), &QAbstractButton::clicked, this, [this] {
        if (inputs_.onTriggerChannelChanged)
            inputs_.onTriggerChannelChanged(inputs_.triggerChannel == 1 ? 2 : 1);
    });
    connect(button(2), &QAbstractButton::clicked, this, [this] {
        if (inputs_.onTriggerEdgeChanged)
            inputs_.onTriggerEdgeChanged(!inputs_.isRisingEdge);
    });
    const UIMode modes[] = {UIMode::trigger, UIMode::offset, UIMode::scale};
    for (int i = 0; i < 3; ++i)
        connect(button(3 + i), &QAbstractButton::clicked, this, [this, mode = modes[i]] {
            if (inputs_.onUIModeSelected)
                inputs_.onUIModeSelected(mode);
        });
    connect(button(6), &QAbstractButton::clicked, this, [this] {
        if (inputs_.onChannelSelectionChanged)
            inputs_.onChannelSelectionChanged((inputs_.channelSelection + 1) % 3);
    });
    connect(button(7), &QAbstractButton::clicked, this, [this] { call(inputs_.onToggleFetching); });
    // Saving is offered only on a held frame.
    auto save = [this] {
        if (inputs_.fetchMode == FetchMode::pause)
            call(inputs_.onSaveCsv);
    };
    connect(button(7), &RoundButton::longPressed, this, save);
    connect(button(7), &RoundButton::secondaryClicked, this, save);
    connect(button(8), &QAbstractButton::clicked, this,
            [this] { call(inputs_.onMultimeterPressed); });
    connect(button(9), &QAbstractButton::clicked, this,
            [this] { call(inputs_.onMeasureModePressed); });
    connect(button(10), &QAbstractButton::clicked, this,
            [this] { call(inputs_.onMathModePressed); });
    connect(button(11), &QAbstractButton::clicked, this,
            [this] { call(inputs_.onToggleAdvancedMode); });
    connect(button(11), &RoundButton::longPressed, this, [this] { call(inputs_.onPianoMode); });
    connect(button(12), &QAbstractButton::clicked, this,
            [this] { call(inputs_.onToggleGenerator); });
    connect(button(13), &QAbstractButton::clicked, this, [this] { call(inputs_.onDeviceInfo); });
    connect(button(13), &RoundButton::longPressed, this, [this] { call(inputs_.onUserManual); });
}

void ScopeControlBar::setInputs(ControlBarInputs in) {
    inputs_ = std::move(in);
    const ControlBarInputs& i = inputs_;
    const QColor ch1 = AppColors::ch1Color();
    const QColor ch2 = AppColors::ch2Color();
    const QColor math = AppColors::mathColor();
    const bool scope = i.multimeterMode == 0;

    button(0)->setIconName(i.isExpanded ? QStringLiteral("visibility_off")
                                        : QStringLiteral("visibility"));
    button(0)->setFill(grey);

    button(1)->setLabel(QStringLiteral("T"));
    button(1)->setFill(i.triggerChannel == 1 ? ch1 : ch2);
    button(2)->setIconName(i.isRisingEdge ? QStringLiteral("arrow_upward")
                                          : QStringLiteral("arrow_downward"));
    button(2)->setFill(grey);
    button(3)->setIconName(QStringLiteral("gps_fixed"));
    button(3)->setFill(i.triggerModeColor);
    button(4)->setIconName(QStringLiteral("open_with"));
    button(4)->setFill(i.offsetModeColor);
    button(5)->setIconName(QStringLiteral("straighten"));
    button(5)->setFill(i.scaleModeColor);
    button(6)->setLabel(i.channelLabel);
    button(6)->setFill(grey);

    switch (i.fetchMode) {
    case FetchMode::play:
        button(7)->setIconName(QStringLiteral("pause"));
        button(7)->setFill(red);
        break;
    case FetchMode::single:
        button(7)->setLabel(QStringLiteral("1"));
        button(7)->setFill(orange);
        break;
    case FetchMode::pause:
        button(7)->setIconName(QStringLiteral("play_arrow"));
        button(7)->setFill(green);
        break;
    }
    button(8)->setLabel(QStringLiteral("V"));
    button(8)->setFill(i.multimeterMode == 0 ? grey : deepPurple);

    const QString increment(QChar(0x2206));
    button(9)->setLabel(i.measureMode == 0   ? QStringLiteral("M")
                        : i.measureMode == 3 ? QStringLiteral("M") + increment
                                             : QStringLiteral("M%1").arg(i.measureMode));
    button(9)->setFill(i.measureMode == 0   ? grey
                       : i.measureMode == 1 ? ch1
                       : i.measureMode == 2 ? ch2
                                            : math);
    button(10)->setLabel(i.mathMode == 2   ? QStringLiteral("-") + increment
                         : i.mathMode == 3 ? QStringLiteral("x")
                                           : increment);
    button(10)->setFill(i.mathMode == 0 ? grey : math);
    button(11)->setLabel(i.advancedMode == AdvancedMode::fft ? QStringLiteral("FFT")
                                                             : QStringLiteral("XY"));
    button(11)->setFill(i.advancedMode == AdvancedMode::off ? grey : math);
    button(12)->setLabel(QStringLiteral("GEN"));
    button(12)->setFill(i.isGeneratorVisible ? green : grey);
    button(13)->setIconName(QStringLiteral("info"));
    button(13)->setFill(blueGrey);

    // In the multimeter views only expand/collapse, run/stop, V, GEN and information remain.
    for (int index : {1, 2, 3, 4, 5, 6, 9, 10, 11})
        button(index)->setVisible(scope);
    for (int index = 1; index < 14; ++index)
        button(index)->setEnabled(i.isExpanded);
    relayout(laidOutExpanded_ != i.isExpanded);
}

void ScopeControlBar::relayout(bool animate) {
    laidOutExpanded_ = inputs_.isExpanded;
    if (animate && isVisible()) {
        animation_->stop();
        animation_->setStartValue(rest_->width());
        animation_->setEndValue(inputs_.isExpanded ? rest_->sizeHint().width() : 0);
        animation_->start();
    } else if (animation_->state() != QAbstractAnimation::Running) {
        rest_->setMaximumWidth(inputs_.isExpanded ? QWIDGETSIZE_MAX : 0);
    }
    adjustSize();
}

} // namespace vesk
