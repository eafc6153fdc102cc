#include "generator/ui/signal_generator_panel.h"

#include "common/number_format.h"
#include "common/ui/accessibility.h"
#include "common/ui/icon_font.h"
#include "common/ui/keyboard.h"
#include "common/ui/long_press.h"
#include "common/ui/style_kit.h"
#include "settings/app_colors.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace vesk {

namespace {

const char* const waveformNames[] = {QT_TRANSLATE_NOOP("vesk::SignalGeneratorPanel", "Sine"),
                                     QT_TRANSLATE_NOOP("vesk::SignalGeneratorPanel", "Triangle"),
                                     QT_TRANSLATE_NOOP("vesk::SignalGeneratorPanel", "Square"),
                                     QT_TRANSLATE_NOOP("vesk::SignalGeneratorPanel", "DC")};
// The waveform of each segment, beside its name.
constexpr std::array<Waveform, 4> shapes{Waveform::sine, Waveform::triangle, Waveform::square,
                                         Waveform::dc};

QLabel* caption(const QString& text) {
    return style::label(text, {13, true, QColor(255, 255, 255, 0xB3)});
}

QToolButton* stepButton(const QString& ligature) {
    auto* b = new QToolButton();
    style::stepButton(b, ligature);
    return b;
}

// A frequency as a listener wants it: 440 Hz, 12.5 kHz.
QString hertzText(double hertz) {
    if (hertz >= 1000)
        return formatFixed(hertz / 1000, hertz >= 10000 ? 1 : 2) + QStringLiteral(" kHz");
    return formatFixed(hertz, hertz < 10 ? 1 : 0) + QStringLiteral(" Hz");
}

QPixmap radioIcon(bool checked, const QColor& color) {
    return IconFont::pixmap(checked ? QStringLiteral("radio_button_checked")
                                    : QStringLiteral("radio_button_unchecked"),
                            20, color);
}

} // namespace

SignalGeneratorPanel::SignalGeneratorPanel(GeneratorController& controller, QWidget* parent)
    : QWidget(parent), state_(new SignalGeneratorPanelState(controller, this)) {
    setObjectName(QStringLiteral("signalGeneratorPanel"));
    setAutoFillBackground(true);
    QColor ground = AppColors::backgroundColor();
    ground.setAlphaF(0.95f);
    QPalette p = palette();
    p.setColor(QPalette::Window, ground);
    setPalette(p);
    const QColor accent = AppColors::ch1Color();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(margin, margin, margin, margin);
    row->setSpacing(24);

    // Left: the waveform.
    auto* left = new QVBoxLayout();
    left->setSpacing(6);
    left->addWidget(caption(tr("Waveform")));
    auto* choices = new QHBoxLayout();
    choices->setSpacing(0);
    // Not a button group: an arbitrary slot selects none of them, and Tab reaches every one.
    for (int shape = 0; shape < 4; ++shape) {
        auto* segment = new QPushButton(tr(waveformNames[shape]));
        style::toggleBox(segment, accent,
                         shape == 0   ? style::Corners::left
                         : shape == 3 ? style::Corners::right
                                      : style::Corners::none);
        segment->setMinimumHeight(32);
        segments_[static_cast<std::size_t>(shape)] = segment;
        choices->addWidget(segment);
        connect(segment, &QPushButton::clicked, this, [this, shape] {
            refresh(); // the selection shows what the scope stored, not the click
            state_->selectWaveform(shapes[static_cast<std::size_t>(shape)]);
        });
    }
    choices->addSpacing(8);
    arb_ = new QPushButton();
    arb_->setObjectName(QStringLiteral("arbButton"));
    style::toggleBox(arb_, accent, style::Corners::all);
    arb_->setMinimumHeight(40);
    arb_->setMinimumWidth(64);
    arb_->setToolTip(tr("Arbitrary waveforms: click to play a slot; hold or press %1 to edit it")
                         .arg(LongPress::keyName()));
    connect(arb_, &QPushButton::clicked, this, [this] {
        refresh();
        state_->handleArbTap();
    });
    auto* longPress = new LongPress(arb_, tr("Edit slot"));
    connect(longPress, &LongPress::longPressed, this, [this] { state_->handleArbLongPress(); });
    choices->addWidget(arb_);
    keyboard::arrowRow({segments_[0], segments_[1], segments_[2], segments_[3], arb_});
    left->addLayout(choices);
    left->addStretch(1);
    row->addLayout(left);

    // Right: frequency or DC level.
    controls_ = new QStackedWidget();
    controls_->addWidget(buildFrequencyControls());
    controls_->addWidget(buildVoltageControls());
    row->addWidget(controls_, 1);

    // The sliders' filled part in the accent colour.
    for (QSlider* slider : {frequencySlider_, voltageSlider_}) {
        QPalette sp = slider->palette();
        sp.setColor(QPalette::Highlight, accent);
        slider->setPalette(sp);
    }

    connect(state_, &SignalGeneratorPanelState::changed, this, &SignalGeneratorPanel::refresh);
    connect(state_, &SignalGeneratorPanelState::slotPickerRequested, this,
            &SignalGeneratorPanel::showSlotPicker);
    refresh();
}

SignalGeneratorPanel::~SignalGeneratorPanel() {
    state_->dispose();
}

QWidget* SignalGeneratorPanel::buildValueRow(const ValueRow& row) {
    auto* w = new QWidget();
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout();
    line->setSpacing(6);
    line->addWidget(caption(row.label));
    auto* minus = stepButton(QStringLiteral("remove"));
    connect(minus, &QToolButton::clicked, this, [step = row.step] { step(-1); });
    line->addWidget(minus);
    auto* field = new QLineEdit();
    field->setFixedWidth(row.fieldWidth);
    field->setMaxLength(32);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    style::field(field,
                 {QColor(255, 255, 255, 0x1F), Qt::white, QColor(255, 255, 255, 0x4D),
                  AppColors::ch1Color()},
                 14);
    field->installEventFilter(this);
    connect(field, &QLineEdit::textEdited, this, row.edit);
    connect(field, &QLineEdit::returnPressed, this,
            [field, submit = row.submit] { submit(field->text()); });
    line->addWidget(field);
    auto* plus = stepButton(QStringLiteral("add"));
    connect(plus, &QToolButton::clicked, this, [step = row.step] { step(+1); });
    line->addWidget(plus);
    auto* steps = new QComboBox();
    for (double step : row.steps)
        steps->addItem(row.stepText(step), step);
    connect(steps, &QComboBox::activated, this, [steps, choose = row.chooseStep](int index) {
        choose(steps->itemData(index).toDouble());
    });
    line->addWidget(steps);
    line->addStretch(1);
    column->addLayout(line);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, row.sliderSteps);
    connect(slider, &QSlider::valueChanged, this, row.slide);
    column->addWidget(slider);
    *row.fieldOut = field;
    *row.stepsOut = steps;
    *row.sliderOut = slider;
    // Each part of the row is read with what it sets: the caption without its colon.
    QString what = row.label;
    if (what.endsWith(QLatin1Char(':')))
        what.chop(1);
    minus->setAccessibleName(tr("Lower %1").arg(what));
    plus->setAccessibleName(tr("Raise %1").arg(what));
    field->setAccessibleName(what);
    steps->setAccessibleName(tr("%1 step").arg(what));
    a11y::nameByLabel(steps);
    slider->setAccessibleName(tr("%1 slider").arg(what));
    return w;
}

QWidget* SignalGeneratorPanel::buildFrequencyControls() {
    const auto& freq = SignalGeneratorPanelState::frequencySteps;
    QWidget* row = buildValueRow({
        tr("Frequency:"),
        90,
        std::vector<double>(freq.begin(), freq.end()),
        &SignalGeneratorPanelState::formatFreqStep,
        sliderSteps,
        [this](int direction) { state_->stepFrequency(direction); },
        [this](const QString& text) { state_->editFrequencyText(text); },
        [this](const QString& text) { state_->submitFreq(text); },
        [this](double step) { state_->setFrequencyStep(step); },
        [this](int value) {
            state_->onFreqChangedThrottled(
                SignalGeneratorPanelState::frequencyAt(static_cast<double>(value) / sliderSteps));
        },
        &frequencyField_,
        &frequencySteps_,
        &frequencySlider_,
    });
    // The slider's steps lie on a logarithmic scale: it is read in hertz.
    using S = SignalGeneratorPanelState;
    a11y::readInUnits(frequencySlider_,
                      {.value = [this] { return state_->localFrequency(); },
                       .minimum = S::minFrequency,
                       .maximum = S::maxFrequency,
                       .step = S::frequencySteps.front(),
                       .text = [this] { return hertzText(state_->localFrequency()); },
                       .set =
                           [this](double hertz) {
                               frequencySlider_->setValue(static_cast<int>(
                                   std::lround(S::sliderPosition(hertz) * sliderSteps)));
                           }});
    return row;
}

QWidget* SignalGeneratorPanel::buildVoltageControls() {
    const auto& volt = SignalGeneratorPanelState::voltageSteps;
    QWidget* row = buildValueRow({
        tr("DC Voltage:"),
        70,
        std::vector<double>(volt.begin(), volt.end()),
        &SignalGeneratorPanelState::formatVoltStep,
        5000, // one step per millivolt
        [this](int direction) { state_->stepVoltage(direction); },
        [this](const QString& text) { state_->editVoltageText(text); },
        [this](const QString& text) { state_->submitVolt(text); },
        [this](double step) { state_->setVoltageStep(step); },
        [this](int millivolts) { state_->onVoltChangedThrottled(millivolts / 1000.0); },
        &voltageField_,
        &voltageSteps_,
        &voltageSlider_,
    });
    using S = SignalGeneratorPanelState;
    a11y::readInUnits(
        voltageSlider_,
        {.value = [this] { return state_->localVoltage(); },
         .minimum = S::minVoltage,
         .maximum = S::maxVoltage,
         .step = 0.001,
         .text = [this] { return formatFixed(state_->localVoltage(), 3) + QStringLiteral(" V"); },
         .set =
             [this](double volts) {
                 voltageSlider_->setValue(static_cast<int>(std::lround(volts * 1000)));
             }});
    return row;
}

bool SignalGeneratorPanel::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a field submits what it holds, changed or not (a tap outside re-sends the value).
    if (event->type() == QEvent::FocusOut) {
        if (watched == frequencyField_)
            state_->submitFreq(frequencyField_->text());
        else if (watched == voltageField_)
            state_->submitVolt(voltageField_->text());
    }
    return QWidget::eventFilter(watched, event);
}

void SignalGeneratorPanel::refresh() {
    const auto& s = *state_;
    for (int shape = 0; shape < 4; ++shape)
        segments_[static_cast<std::size_t>(shape)]->setChecked(
            shapes[static_cast<std::size_t>(shape)] == s.settings().waveform);
    arb_->setChecked(s.isArb());
    arb_->setText(s.isArb() ? QStringLiteral("Arb%1").arg(s.arbSlot() + 1) : QStringLiteral("ARB"));
    arb_->setAccessibleName(s.isArb() ? tr("Arbitrary waveform %1").arg(arb_->text())
                                      : tr("Arbitrary waveform"));
    controls_->setCurrentIndex(s.showsDc() ? 1 : 0);

    // The state keeps what the user is typing until it is submitted, and then the value sent.
    if (frequencyField_->text() != s.frequencyText())
        frequencyField_->setText(s.frequencyText());
    if (voltageField_->text() != s.voltageText())
        voltageField_->setText(s.voltageText());
    {
        const QSignalBlocker quiet(frequencySlider_);
        frequencySlider_->setValue(static_cast<int>(std::lround(
            SignalGeneratorPanelState::sliderPosition(s.localFrequency()) * sliderSteps)));
    }
    {
        const QSignalBlocker quiet(voltageSlider_);
        voltageSlider_->setValue(static_cast<int>(std::lround(s.localVoltage() * 1000)));
    }
    frequencySteps_->setCurrentIndex(frequencySteps_->findData(s.frequencyStep()));
    voltageSteps_->setCurrentIndex(voltageSteps_->findData(s.voltageStep()));
}

void SignalGeneratorPanel::showSlotPicker() {
    QMenu menu(this);
    const QColor accent = AppColors::ch1Color();
    style::darkMenu(&menu, Qt::white, AppColors::backgroundColor(), 36);
    menu.setMinimumWidth(arb_->width());
    for (int slot = 0; slot < 4; ++slot) {
        const bool current = slot == state_->arbSlot();
        QAction* action = menu.addAction(QIcon(radioIcon(current, current ? accent : Qt::gray)),
                                         QStringLiteral("Arb%1").arg(slot + 1));
        action->setData(slot);
    }
    const QPoint below = arb_->mapToGlobal(QPoint(0, arb_->height() + 4));
    if (QAction* chosen = menu.exec(below))
        state_->chooseArbSlot(chosen->data().toInt());
}

} // namespace vesk
