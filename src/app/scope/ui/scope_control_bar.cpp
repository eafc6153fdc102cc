/*
 * Builds the row of round buttons, dresses them from one record of inputs and turns presses into
 * signals. The constructor makes the buttons in enum order, since button() finds them by that
 * index, and wires them once. setInputs then stores the record, sets signs, fills and visibility
 * from it, has the same state put into words for screen readers and hands over to relayout, which
 * opens or folds the row. A press changes nothing here: it emits a signal, where needed with a
 * value worked out from the stored record, and the look follows when the owner passes new inputs.
 */
#include "scope/ui/scope_control_bar.h"

#include "common/ui/round_button.h"
#include "scope/scope_shortcuts.h"
#include "settings/app_colors.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>

namespace vesk {

// Also stands for a gesture mode that is not selected: the screen passes this very colour and
// describeState compares fills with it, so both sides must use this constant. The QRgb constructor
// ignores the top byte and makes the colour opaque.
const QColor ScopeControlBar::grey(0xFF616161);

namespace {
const QColor red(0xFFF44336);
const QColor orange(0xFFFF9800);
const QColor green(0xFF4CAF50);
const QColor deepPurple(0xFF673AB7);
const QColor blueGrey(0xFF607D8B);
} // namespace

// The initialiser list relies on member order: rest_ is declared before animation_, so it exists
// when the animation takes it as its target. The buttons are made without a parent and get one
// from the layout they are added to.
ScopeControlBar::ScopeControlBar(QWidget* parent)
    : QWidget(parent), rest_(new QWidget(this)),
      animation_(new QPropertyAnimation(rest_, "maximumWidth", this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    auto* restRow = new QHBoxLayout(rest_);
    restRow->setContentsMargins(0, 0, 0, 0);
    restRow->setSpacing(spacing);
    for (int i = 0; i < controlButtonCount; ++i) {
        auto* b = new RoundButton();
        buttons_.push_back(b);
        // The expand button goes straight into the outer row, so it stays in reach when rest_ is
        // folded to zero width; the other thirteen go into rest_ and fold with it.
        if (i == static_cast<int>(ControlButton::expand))
            row->addWidget(b);
        else
            restRow->addWidget(b);
    }
    row->addWidget(rest_);
    row->addStretch(1);
    animation_->setDuration(animationMs);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    // The bar sits in no layout, so it has to resize itself at each step as the width limit of
    // rest_ moves; otherwise it would keep its old size while the row inside it shrinks or grows.
    connect(animation_, &QPropertyAnimation::valueChanged, this, [this] { adjustSize(); });
    // The animation ends on a fixed width limit. Once open, that limit is lifted; once folded, it
    // stays at 0, which is what keeps the row shut.
    connect(animation_, &QPropertyAnimation::finished, this, [this] {
        if (inputs_.isExpanded)
            rest_->setMaximumWidth(QWIDGETSIZE_MAX); // the row may change with the modes
        adjustSize();
    });

    // What each button does, with its key.
    auto tip = [this](ControlButton b, const QString& text) { button(b)->setToolTip(text); };
    // Each text is one sentence with the keys as arguments, so that a translation may move them.
    auto key = [](ScopeAction a) { return scopeShortcutText(a); };
    tip(ControlButton::expand, tr("Show / hide the controls"));
    tip(ControlButton::triggerSource, tr("Trigger source: CH1 / CH2"));
    tip(ControlButton::triggerEdge, tr("Trigger edge: rising / falling"));
    tip(ControlButton::triggerMode, tr("Trigger mode (%1)").arg(key(ScopeAction::triggerMode)));
    tip(ControlButton::offsetMode, tr("Offset mode (%1)").arg(key(ScopeAction::offsetMode)));
    tip(ControlButton::scaleMode, tr("Scale mode (%1)").arg(key(ScopeAction::scaleMode)));
    tip(ControlButton::channels,
        tr("Channels shown (%1, %2)").arg(key(ScopeAction::channel1), key(ScopeAction::channel2)));
    tip(ControlButton::run,
        tr("Run / single / stop (%1); single shot (%2); when stopped, hold or right-click to save "
           "CSV (%3)")
            .arg(key(ScopeAction::runStop), key(ScopeAction::single), key(ScopeAction::saveCsv)));
    tip(ControlButton::multimeter, tr("Multimeter / trend (%1)").arg(key(ScopeAction::multimeter)));
    tip(ControlButton::measure, tr("Measurement cursors (%1)").arg(key(ScopeAction::cursors)));
    tip(ControlButton::math, tr("Math trace"));
    tip(ControlButton::advanced, tr("XY (%1) / spectrum (%2); hold for the piano")
                                     .arg(key(ScopeAction::xy), key(ScopeAction::spectrum)));
    tip(ControlButton::generator, tr("Signal generator (%1)").arg(key(ScopeAction::generator)));
    tip(ControlButton::info, tr("Help and device information (%1); hold for the user manual")
                                 .arg(key(ScopeAction::help)));

    // What a screen reader calls each button, in the bar's order; the state it shows goes in the
    // description (setInputs).
    static const char* const names[controlButtonCount] = {
        QT_TR_NOOP("Show or hide buttons"), QT_TR_NOOP("Trigger source"),
        QT_TR_NOOP("Trigger edge"),         QT_TR_NOOP("Trigger gesture mode"),
        QT_TR_NOOP("Offset gesture mode"),  QT_TR_NOOP("Scale gesture mode"),
        QT_TR_NOOP("Channels shown"),       QT_TR_NOOP("Run / stop"),
        QT_TR_NOOP("Multimeter"),           QT_TR_NOOP("Measurement cursors"),
        QT_TR_NOOP("Math trace"),           QT_TR_NOOP("XY and spectrum"),
        QT_TR_NOOP("Signal generator"),     QT_TR_NOOP("Information")};
    // The names are matched to the buttons by position alone, so a new ControlButton needs its
    // name at the same place in the array. QT_TR_NOOP merely marks the texts for translation; tr()
    // looks them up here.
    for (int i = 0; i < controlButtonCount; ++i)
        buttons_[static_cast<std::size_t>(i)]->setAccessibleName(tr(names[i]));
    // The first button sits outside the row that collapses; it is read first as it is shown first.
    button(ControlButton::expand)->lower();

    // Each button says what it asks for; the ones that toggle a value read the current inputs.
    const auto clicked = [this](ControlButton b, void (ScopeControlBar::*signal)()) {
        connect(button(b), &QAbstractButton::clicked, this, signal);
    };
    clicked(ControlButton::expand, &ScopeControlBar::toggleExpanded);
    // The value is worked out at the press, not at the connection: with CH1 stored, 2 is sent,
    // with anything else 1. Until the owner answers with new inputs, a second press sends the same
    // value again.
    connect(button(ControlButton::triggerSource), &QAbstractButton::clicked, this,
            [this] { emit triggerChannelChanged(inputs_.triggerChannel == 1 ? 2 : 1); });
    connect(button(ControlButton::triggerEdge), &QAbstractButton::clicked, this,
            [this] { emit triggerEdgeChanged(!inputs_.isRisingEdge); });
    const UIMode modes[] = {UIMode::trigger, UIMode::offset, UIMode::scale};
    const ControlButton modeButtons[] = {ControlButton::triggerMode, ControlButton::offsetMode,
                                         ControlButton::scaleMode};
    for (int i = 0; i < 3; ++i)
        connect(button(modeButtons[i]), &QAbstractButton::clicked, this,
                [this, mode = modes[i]] { emit uiModeSelected(mode); });
    // Steps through the selections in a ring, 0 to 1 to 2 and back to 0, since (2 + 1) % 3 is 0;
    // describeState words these as both channels, CH1 alone and CH2 alone.
    connect(button(ControlButton::channels), &QAbstractButton::clicked, this,
            [this] { emit channelSelectionChanged((inputs_.channelSelection + 1) % 3); });
    clicked(ControlButton::run, &ScopeControlBar::toggleFetching);
    // Saving is offered only on a held frame.
    auto save = [this] {
        if (inputs_.fetchMode == FetchMode::pause)
            emit saveCsv();
    };
    connect(button(ControlButton::run), &RoundButton::longPressed, this, save);
    connect(button(ControlButton::run), &RoundButton::secondaryClicked, this, save);
    clicked(ControlButton::multimeter, &ScopeControlBar::multimeterPressed);
    clicked(ControlButton::measure, &ScopeControlBar::measureModePressed);
    clicked(ControlButton::math, &ScopeControlBar::mathModePressed);
    clicked(ControlButton::advanced, &ScopeControlBar::toggleAdvancedMode);
    connect(button(ControlButton::advanced), &RoundButton::longPressed, this,
            &ScopeControlBar::pianoMode);
    clicked(ControlButton::generator, &ScopeControlBar::toggleGenerator);
    clicked(ControlButton::info, &ScopeControlBar::deviceInfo);
    connect(button(ControlButton::info), &RoundButton::longPressed, this,
            &ScopeControlBar::userManual);
}

// Takes the inputs to the buttons in this order: look, visibility, enabled state, words, then
// layout. The layout comes last because the width it opens to is the size hint of rest_, which
// leaves out hidden buttons.
void ScopeControlBar::setInputs(const ControlBarInputs& in) {
    // shown_ lets the first call through even when the inputs equal the defaults that inputs_
    // starts with; without it the buttons would stay bare until something changed.
    if (shown_ && in == inputs_)
        return;
    shown_ = true;
    inputs_ = in;
    const ControlBarInputs& i = inputs_;
    const QColor ch1 = AppColors::ch1Color();
    const QColor ch2 = AppColors::ch2Color();
    const QColor math = AppColors::mathColor();
    const bool scope = i.multimeterMode == chartView;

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
    button(ControlButton::multimeter)->setFill(i.multimeterMode == chartView ? grey : deepPurple);

    const QString increment(QChar(0x2206));
    // Mode 0 reads M, 1 reads M1, 2 reads M2 and 3 gets the increment sign. The fill follows the
    // trace measured: CH1, CH2 or, for the remaining mode, the math colour.
    button(ControlButton::measure)
        ->setLabel(i.measureMode == 0   ? QStringLiteral("M")
                   : i.measureMode == 3 ? QStringLiteral("M") + increment
                                        : QStringLiteral("M%1").arg(i.measureMode));
    button(ControlButton::measure)
        ->setFill(i.measureMode == 0   ? grey
                  : i.measureMode == 1 ? ch1
                  : i.measureMode == 2 ? ch2
                                       : math);
    // Modes 0 and 1 carry the same label and differ in the fill alone, grey against the math
    // colour. Mode 2 puts a minus before the sign, as its difference is taken the other way round:
    // CH1 - CH2 instead of CH2 - CH1.
    button(ControlButton::math)
        ->setLabel(i.mathMode == 2   ? QStringLiteral("-") + increment
                   : i.mathMode == 3 ? QStringLiteral("x")
                                     : increment);
    button(ControlButton::math)->setFill(i.mathMode == 0 ? grey : math);
    button(ControlButton::advanced)
        ->setLabel(i.advancedMode == AdvancedMode::fft ? QStringLiteral("FFT")
                                                       : QStringLiteral("XY"));
    button(ControlButton::advanced)->setFill(i.advancedMode == AdvancedMode::off ? grey : math);
    button(ControlButton::generator)->setLabel(QStringLiteral("GEN"));
    button(ControlButton::generator)->setFill(i.isGeneratorVisible ? green : grey);
    button(ControlButton::info)->setIconName(QStringLiteral("info"));
    button(ControlButton::info)->setFill(blueGrey);

    // In the multimeter views only expand/collapse, run/stop, V, GEN and information remain.
    for (ControlButton b :
         {ControlButton::triggerSource, ControlButton::triggerEdge, ControlButton::triggerMode,
          ControlButton::offsetMode, ControlButton::scaleMode, ControlButton::channels,
          ControlButton::measure, ControlButton::math, ControlButton::advanced})
        button(b)->setVisible(scope);
    // A folded row still holds its buttons. Disabling them keeps the keyboard focus from wandering
    // into buttons that cannot be seen; the expand button is spared, as it is the way back.
    for (RoundButton* b : buttons_)
        if (b != button(ControlButton::expand))
            b->setEnabled(i.isExpanded);
    describeState();
    relayout(laidOutExpanded_ != i.isExpanded);
}

// Repeats in words what setInputs shows by colour and sign, from the same stored record, so the
// two have to be changed together when a mode is added.
void ScopeControlBar::describeState() {
    const ControlBarInputs& i = inputs_;
    const auto describe = [this](ControlButton b, const QString& state) {
        if (button(b)->accessibleDescription() != state)
            button(b)->setAccessibleDescription(state); // announced as a description change
    };
    const auto active = [](const QColor& fill) { return fill != grey; };
    describe(ControlButton::expand, i.isExpanded ? tr("shown") : tr("hidden"));
    describe(ControlButton::triggerSource, i.triggerChannel == 1 ? tr("CH1") : tr("CH2"));
    describe(ControlButton::triggerEdge, i.isRisingEdge ? tr("rising") : tr("falling"));
    describe(ControlButton::triggerMode, active(i.triggerModeColor) ? tr("selected") : QString());
    describe(ControlButton::offsetMode, active(i.offsetModeColor) ? tr("selected") : QString());
    describe(ControlButton::scaleMode, active(i.scaleModeColor) ? tr("selected") : QString());
    describe(ControlButton::channels, i.channelSelection == 1   ? tr("CH1 only")
                                      : i.channelSelection == 2 ? tr("CH2 only")
                                                                : tr("CH1 and CH2"));
    describe(ControlButton::run, i.fetchMode == FetchMode::play     ? tr("running")
                                 : i.fetchMode == FetchMode::single ? tr("single shot")
                                                                    : tr("paused"));
    describe(ControlButton::multimeter, i.multimeterMode == chartView   ? tr("off")
                                        : i.multimeterMode == trendView ? tr("trend")
                                                                        : tr("readings"));
    describe(ControlButton::measure, i.measureMode == 0   ? tr("off")
                                     : i.measureMode == 1 ? tr("on CH1")
                                     : i.measureMode == 2 ? tr("on CH2")
                                                          : tr("on the math trace"));
    describe(ControlButton::math, i.mathMode == 0   ? tr("off")
                                  : i.mathMode == 1 ? tr("CH2 - CH1")
                                  : i.mathMode == 2 ? tr("CH1 - CH2")
                                                    : tr("CH1 x CH2"));
    describe(ControlButton::advanced, i.advancedMode == AdvancedMode::xy    ? tr("XY")
                                      : i.advancedMode == AdvancedMode::fft ? tr("spectrum")
                                                                            : tr("off"));
    describe(ControlButton::generator, i.isGeneratorVisible ? tr("shown") : tr("hidden"));
}

// Brings the width of rest_ in line with the open state, gliding or at once. laidOutExpanded_ is
// noted first, so the next setInputs compares with this state even if the glide is still under
// way.
void ScopeControlBar::relayout(bool animate) {
    laidOutExpanded_ = inputs_.isExpanded;
    if (animate && isVisible()) {
        animation_->stop();
        // Starting from the present width lets a press in mid-glide turn the row round where it
        // stands: stopped at 120 on the way to 0, it grows again from 120 to its size hint.
        animation_->setStartValue(rest_->width());
        animation_->setEndValue(inputs_.isExpanded ? rest_->sizeHint().width() : 0);
        animation_->start();
    } else if (animation_->state() != QAbstractAnimation::Running) {
        // Reached when nothing is to glide or the bar is not visible. A running animation is left
        // alone, since setting the limit here would make the row jump to its end in mid-glide.
        rest_->setMaximumWidth(inputs_.isExpanded ? QWIDGETSIZE_MAX : 0);
    }
    adjustSize();
}

} // namespace vesk
