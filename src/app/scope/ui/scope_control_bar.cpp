/*
 * Builds a row of round buttons, connects them to the commands in ScopeActions and keeps their
 * faces in step with the inputs handed to setInputs. The constructor makes and connects the
 * buttons once; a click only triggers a command, and a button's look changes here when setInputs
 * is next called with different inputs. That call stores the inputs, sets icons, labels, fills and
 * visibility, then has describeState pass the same states to assistive technology and relayout
 * open or collapse the row. Handlers that run later, for a long press or the end of the animation,
 * read the stored inputs.
 */
#include "scope/ui/scope_control_bar.h"

#include "common/ui/accessibility.h"
#include "common/ui/round_button.h"
#include "scope/ui/scope_actions.h"
#include "settings/app_colors.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QStringList>

namespace vesk {

// Doubles as the mark of an inactive mode: describeState takes a mode's fill colour for active
// when it differs from this one. Whoever fills in the mode colours of the inputs has to use
// exactly this grey for a mode that is not selected.
const QColor ScopeControlBar::grey(0xFF616161);

namespace {
const QColor red(0xFFF44336);
const QColor orange(0xFFFF9800);
const QColor green(0xFF4CAF50);
const QColor deepPurple(0xFF673AB7);
const QColor blueGrey(0xFF607D8B);
} // namespace

// The animation is given rest_ as its target, so rest_ has to be declared before animation_ in the
// class: members are initialized in the order of declaration, not in the order written here.
// Collapsing works by animating the maximum width of rest_, which squeezes the buttons inside it
// without hiding them one by one.
ScopeControlBar::ScopeControlBar(const ScopeActions& actions, QWidget* parent)
    : QWidget(parent), actions_(actions), rest_(new QWidget(this)),
      animation_(new QPropertyAnimation(rest_, "maximumWidth", this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    auto* restRow = new QHBoxLayout(rest_);
    restRow->setContentsMargins(0, 0, 0, 0);
    restRow->setSpacing(spacing);
    // The position in buttons_ is the numeric value of ControlButton; setInputs relies on that
    // when it goes from an index to a command. The buttons are made without a parent and get one
    // when the layout takes them.
    for (int i = 0; i < controlButtonCount; ++i) {
        auto* b = new RoundButton();
        buttons_.push_back(b);
        // The expand button stays outside rest_, or collapsing the row would take away the button
        // that opens it again.
        if (i == static_cast<int>(ControlButton::expand))
            row->addWidget(b);
        else
            restRow->addWidget(b);
    }
    row->addWidget(rest_);
    row->addStretch(1);
    animation_->setDuration(animationMs);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    // The bar takes its new size at each step of the animation, so that it grows and shrinks along
    // with the row.
    connect(animation_, &QPropertyAnimation::valueChanged, this, [this] { adjustSize(); });
    connect(animation_, &QPropertyAnimation::finished, this, [this] {
        // The animation ended at the width the row wanted when it started. Left in place, that
        // limit would squeeze the row once a change of mode shows more buttons. After a collapse
        // the maximum stays at 0.
        if (inputs_.isExpanded)
            rest_->setMaximumWidth(QWIDGETSIZE_MAX); // the row may change with the modes
        adjustSize();
    });

    // Each button triggers its command, shows its tooltip and is read by its name; the state it
    // shows goes in the description (setInputs). A long press triggers a command of its own on
    // some, and so does the right button on run/stop.
    for (int i = 0; i < controlButtonCount; ++i) {
        const auto which = static_cast<ControlButton>(i);
        RoundButton* b = button(which);
        ScopeCommand* command = actions_.forButton(which);
        b->setToolTip(command->toolTip());
        b->setAccessibleName(command->accessibleName());
        connect(b, &QAbstractButton::clicked, command, &QAction::trigger);
        // A null result means the button has no command for a long press, and nothing more is
        // connected.
        if (ScopeCommand* held = actions_.forHeldButton(which)) {
            // Saving is offered only on a held frame.
            auto hold = [this, held, which] {
                // The fetch mode is looked up when the press happens, not when the connection is
                // made. The condition concerns the run button alone; a long press on another
                // button always goes through.
                if (which != ControlButton::run || inputs_.fetchMode == FetchMode::pause)
                    held->trigger();
            };
            connect(b, &RoundButton::longPressed, held, hold);
            b->setLongPressName(held->text());
            if (which == ControlButton::run)
                connect(b, &RoundButton::secondaryClicked, held, hold);
        }
    }
    // The first button sits outside the row that collapses; it is read first as it is shown first.
    button(ControlButton::expand)->lower();
}

void ScopeControlBar::setInputs(const ControlBarInputs& in) {
    // The flag lets the first call through even when its inputs equal the default ones; without it
    // the buttons would stay without icons and fills.
    if (shown_ && in == inputs_)
        return;
    shown_ = true;
    inputs_ = in;
    const ControlBarInputs& i = inputs_;
    const QColor ch1 = AppColors::ch1Color();
    const QColor ch2 = AppColors::ch2Color();
    const QColor math = AppColors::mathColor();
    const bool scope = i.multimeterMode == MainView::chart;

    // The icon shows what a press will do, not the present state: the crossed-out eye appears
    // while the row is open. The run button follows the same idea with pause and play.
    button(ControlButton::expand)
        ->setIconName(i.isExpanded ? QStringLiteral("visibility_off")
                                   : QStringLiteral("visibility"));
    button(ControlButton::expand)->setFill(grey);

    button(ControlButton::triggerSource)->setLabel(QStringLiteral("T"));
    button(ControlButton::triggerSource)->setFill(i.triggerChannel == 1 ? ch1 : ch2);
    button(ControlButton::triggerEdge)
        ->setIconName(i.isRisingEdge ? QStringLiteral("arrow_upward")
                                     : QStringLiteral("arrow_downward"));
    button(ControlButton::triggerEdge)->setFill(grey);
    button(ControlButton::triggerMode)->setIconName(QStringLiteral("gps_fixed"));
    button(ControlButton::triggerMode)->setFill(i.triggerModeColor);
    button(ControlButton::offsetMode)->setIconName(QStringLiteral("open_with"));
    button(ControlButton::offsetMode)->setFill(i.offsetModeColor);
    button(ControlButton::scaleMode)->setIconName(QStringLiteral("straighten"));
    button(ControlButton::scaleMode)->setFill(i.scaleModeColor);
    button(ControlButton::channels)->setLabel(i.channelLabel);
    button(ControlButton::channels)->setFill(grey);

    switch (i.fetchMode) {
    case FetchMode::play:
        button(ControlButton::run)->setIconName(QStringLiteral("pause"));
        button(ControlButton::run)->setFill(red);
        break;
    case FetchMode::single:
        button(ControlButton::run)->setLabel(QStringLiteral("1"));
        button(ControlButton::run)->setFill(orange);
        break;
    case FetchMode::pause:
        button(ControlButton::run)->setIconName(QStringLiteral("play_arrow"));
        button(ControlButton::run)->setFill(green);
        break;
    }
    button(ControlButton::multimeter)->setLabel(QStringLiteral("V"));
    button(ControlButton::multimeter)
        ->setFill(i.multimeterMode == MainView::chart ? grey : deepPurple);

    const QString increment(QChar(0x2206));
    button(ControlButton::measure)
        ->setLabel(i.measureMode == MeasureMode::off   ? QStringLiteral("M")
                   : i.measureMode == MeasureMode::ch1 ? QStringLiteral("M1")
                   : i.measureMode == MeasureMode::ch2 ? QStringLiteral("M2")
                                                       : QStringLiteral("M") + increment);
    button(ControlButton::measure)
        ->setFill(i.measureMode == MeasureMode::off   ? grey
                  : i.measureMode == MeasureMode::ch1 ? ch1
                  : i.measureMode == MeasureMode::ch2 ? ch2
                                                      : math);
    // Off and CH2 - CH1 share the plain increment sign, so only the fill set below tells them
    // apart. In the same way the advanced button reads XY both when off and in XY mode.
    button(ControlButton::math)
        ->setLabel(i.mathMode == MathMode::ch1MinusCh2 ? QStringLiteral("-") + increment
                   : i.mathMode == MathMode::product   ? QStringLiteral("x")
                                                       : increment);
    button(ControlButton::math)->setFill(i.mathMode == MathMode::off ? grey : math);
    button(ControlButton::advanced)
        ->setLabel(i.advancedMode == AdvancedMode::fft ? QStringLiteral("FFT")
                                                       : QStringLiteral("XY"));
    button(ControlButton::advanced)->setFill(i.advancedMode == AdvancedMode::off ? grey : math);
    button(ControlButton::generator)->setLabel(QStringLiteral("GEN"));
    button(ControlButton::generator)->setFill(i.isGeneratorVisible ? green : grey);
    button(ControlButton::info)->setIconName(QStringLiteral("info"));
    button(ControlButton::info)->setFill(blueGrey);

    // In the multimeter views only the buttons of commands beyond the chart remain.
    for (int b = 0; b < controlButtonCount; ++b)
        buttons_[static_cast<std::size_t>(b)]->setVisible(
            scope || !actions_.forButton(static_cast<ControlButton>(b))->chartOnly());
    // Collapsed buttons are squeezed to no width but not hidden, so they are disabled to keep the
    // keyboard focus from landing on them. The expand button is left out, as it must work in both
    // states.
    for (RoundButton* b : buttons_)
        if (b != button(ControlButton::expand))
            b->setEnabled(i.isExpanded);
    // Both calls come after the visibility is set: describeState announces only visible buttons,
    // and relayout measures the row by the buttons it now shows.
    describeState();
    relayout(laidOutExpanded_ != i.isExpanded);
}

void ScopeControlBar::describeState() {
    const ControlBarInputs& i = inputs_;
    // The new states are spoken together, the focused button's too: Orca 43 does not speak a
    // description change of the button with the focus (Space or Enter pressed it in silence).
    QStringList changed;
    // The button's present description serves as the record of its last state, so an unchanged
    // state is not announced again. A hidden button still gets its new description, just no
    // announcement. An empty state is spoken as "off" but stored empty.
    const auto describe = [this, &changed](ControlButton b, const QString& state) {
        RoundButton* which = button(b);
        if (which->accessibleDescription() == state)
            return;
        if (isVisible() && which->isVisible())
            changed << tr("%1: %2").arg(which->accessibleName(),
                                        state.isEmpty() ? tr("off") : state);
        which->setAccessibleDescription(state);
    };
    const auto active = [](const QColor& fill) { return fill != grey; };
    describe(ControlButton::expand, i.isExpanded ? tr("shown") : tr("hidden"));
    describe(ControlButton::triggerSource, i.triggerChannel == 1 ? tr("CH1") : tr("CH2"));
    describe(ControlButton::triggerEdge, i.isRisingEdge ? tr("rising") : tr("falling"));
    describe(ControlButton::triggerMode, active(i.triggerModeColor) ? tr("selected") : QString());
    describe(ControlButton::offsetMode, active(i.offsetModeColor) ? tr("selected") : QString());
    describe(ControlButton::scaleMode, active(i.scaleModeColor) ? tr("selected") : QString());
    describe(ControlButton::channels, i.channelSelection == ChannelSelection::ch1 ? tr("CH1 only")
                                      : i.channelSelection == ChannelSelection::ch2
                                          ? tr("CH2 only")
                                          : tr("CH1 and CH2"));
    describe(ControlButton::run, i.fetchMode == FetchMode::play     ? tr("running")
                                 : i.fetchMode == FetchMode::single ? tr("single shot")
                                                                    : tr("paused"));
    describe(ControlButton::multimeter, i.multimeterMode == MainView::chart   ? tr("off")
                                        : i.multimeterMode == MainView::trend ? tr("trend")
                                                                              : tr("readings"));
    describe(ControlButton::measure, i.measureMode == MeasureMode::off   ? tr("off")
                                     : i.measureMode == MeasureMode::ch1 ? tr("on CH1")
                                     : i.measureMode == MeasureMode::ch2 ? tr("on CH2")
                                                                         : tr("on the math trace"));
    describe(ControlButton::math, i.mathMode == MathMode::off           ? tr("off")
                                  : i.mathMode == MathMode::ch2MinusCh1 ? tr("CH2 - CH1")
                                  : i.mathMode == MathMode::ch1MinusCh2 ? tr("CH1 - CH2")
                                                                        : tr("CH1 x CH2"));
    describe(ControlButton::advanced, i.advancedMode == AdvancedMode::xy    ? tr("XY")
                                      : i.advancedMode == AdvancedMode::fft ? tr("spectrum")
                                                                            : tr("off"));
    describe(ControlButton::generator, i.isGeneratorVisible ? tr("shown") : tr("hidden"));
    // The buttons that switch something on and off read as toggle buttons, pressed while on.
    a11y::setToggled(button(ControlButton::expand), i.isExpanded);
    a11y::setToggled(button(ControlButton::triggerMode), active(i.triggerModeColor));
    a11y::setToggled(button(ControlButton::offsetMode), active(i.offsetModeColor));
    a11y::setToggled(button(ControlButton::scaleMode), active(i.scaleModeColor));
    a11y::setToggled(button(ControlButton::generator), i.isGeneratorVisible);
    if (!changed.isEmpty())
        a11y::notify(this, changed.join(QStringLiteral(", ")));
}

// Animates only when the row opens or closes while the bar is on the screen; otherwise the limit
// is set at once.
void ScopeControlBar::relayout(bool animate) {
    laidOutExpanded_ = inputs_.isExpanded;
    if (animate && isVisible()) {
        animation_->stop();
        // Starting from the present width lets a change of direction carry on smoothly: a collapse
        // from 400 pixels that is reversed at 150 grows again from 150.
        animation_->setStartValue(rest_->width());
        animation_->setEndValue(inputs_.isExpanded ? rest_->sizeHint().width() : 0);
        // Inputs that change in the middle of an animation without opening or closing the row
        // arrive here too. Setting the limit then would make the row jump, so a running animation
        // is left to finish and its finished handler settles the width.
        animation_->start();
    } else if (animation_->state() != QAbstractAnimation::Running) {
        rest_->setMaximumWidth(inputs_.isExpanded ? QWIDGETSIZE_MAX : 0);
    }
    adjustSize();
}

} // namespace vesk
