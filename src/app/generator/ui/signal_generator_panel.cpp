#include "generator/ui/signal_generator_panel.h"

#include "common/ui/icon_font.h"
#include "common/ui/long_press.h"
#include "common/ui/style_kit.h"
#include "settings/app_colors.h"

#include <QButtonGroup>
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

#include <cmath>

namespace vesk {

namespace {

const char* const waveformNames[] = {"Sine", "Triangle", "Square", "DC"};

QLabel* caption(const QString& text) {
    return style::label(text, {13, true, QColor(255, 255, 255, 0xB3)});
}

QToolButton* stepButton(const QString& ligature) {
    auto* b = new QToolButton();
    style::stepButton(b, ligature);
    return b;
}

QPixmap radioIcon(bool checked, const QColor& color) {
    return IconFont::pixmap(checked ? QStringLiteral("radio_button_checked")
                                    : QStringLiteral("radio_button_unchecked"),
                            20, color);
}

} // namespace

SignalGeneratorPanel::SignalGeneratorPanel(GeneratorInputs inputs, QWidget* parent)
    : QWidget(parent), state_(new SignalGeneratorPanelState(std::move(inputs), this)) {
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
    left->addWidget(caption(QStringLiteral("Waveform")));
    auto* choices = new QHBoxLayout();
    choices->setSpacing(0);
    segments_ = new QButtonGroup(this);
    segments_->setExclusive(false); // an arbitrary slot selects none of them
    for (int code = 0; code < 4; ++code) {
        auto* segment = new QPushButton(QString::fromLatin1(waveformNames[code]));
        style::toggleBox(segment, accent,
                         code == 0   ? style::Corners::left
                         : code == 3 ? style::Corners::right
                                     : style::Corners::none);
        segment->setMinimumHeight(32);
        segments_->addButton(segment, code);
        choices->addWidget(segment);
    }
    connect(segments_, &QButtonGroup::idClicked, this, [this](int code) {
        refresh(); // the selection shows what the scope stored, not the click
        state_->selectWaveform(code);
    });
    choices->addSpacing(8);
    arb_ = new QPushButton();
    arb_->setObjectName(QStringLiteral("arbButton"));
    style::toggleBox(arb_, accent, style::Corners::all);
    arb_->setMinimumHeight(40);
    arb_->setMinimumWidth(64);
    connect(arb_, &QPushButton::clicked, this, [this] {
        refresh();
        state_->handleArbTap();
    });
    auto* longPress = new LongPress(arb_);
    connect(longPress, &LongPress::longPressed, this, [this] { state_->handleArbLongPress(); });
    choices->addWidget(arb_);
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

void SignalGeneratorPanel::setInputs(GeneratorInputs inputs) {
    state_->setInputs(std::move(inputs));
}

QWidget* SignalGeneratorPanel::buildFrequencyControls() {
    auto* w = new QWidget();
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout();
    line->setSpacing(6);
    line->addWidget(caption(QStringLiteral("Frequency:")));
    auto* minus = stepButton(QStringLiteral("remove"));
    connect(minus, &QToolButton::clicked, this, [this] { state_->stepFrequency(-1); });
    line->addWidget(minus);
    frequencyField_ = new QLineEdit();
    frequencyField_->setFixedWidth(90);
    frequencyField_->setMaxLength(32);
    frequencyField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    style::field(frequencyField_,
                 {QColor(255, 255, 255, 0x1F), Qt::white, QColor(255, 255, 255, 0x4D),
                  AppColors::ch1Color()},
                 14);
    frequencyField_->installEventFilter(this);
    connect(frequencyField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->editFrequencyText(text); });
    connect(frequencyField_, &QLineEdit::returnPressed, this,
            [this] { state_->submitFreq(frequencyField_->text()); });
    line->addWidget(frequencyField_);
    auto* plus = stepButton(QStringLiteral("add"));
    connect(plus, &QToolButton::clicked, this, [this] { state_->stepFrequency(+1); });
    line->addWidget(plus);
    frequencySteps_ = new QComboBox();
    for (double step : SignalGeneratorPanelState::frequencySteps)
        frequencySteps_->addItem(SignalGeneratorPanelState::formatFreqStep(step), step);
    connect(frequencySteps_, &QComboBox::activated, this, [this](int index) {
        state_->setFrequencyStep(frequencySteps_->itemData(index).toDouble());
    });
    line->addWidget(frequencySteps_);
    line->addStretch(1);
    column->addLayout(line);
    frequencySlider_ = new QSlider(Qt::Horizontal);
    frequencySlider_->setRange(0, sliderSteps);
    connect(frequencySlider_, &QSlider::valueChanged, this, [this](int value) {
        state_->onFreqChangedThrottled(
            SignalGeneratorPanelState::frequencyAt(static_cast<double>(value) / sliderSteps));
    });
    column->addWidget(frequencySlider_);
    return w;
}

QWidget* SignalGeneratorPanel::buildVoltageControls() {
    auto* w = new QWidget();
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout();
    line->setSpacing(6);
    line->addWidget(caption(QStringLiteral("DC Voltage:")));
    auto* minus = stepButton(QStringLiteral("remove"));
    connect(minus, &QToolButton::clicked, this, [this] { state_->stepVoltage(-1); });
    line->addWidget(minus);
    voltageField_ = new QLineEdit();
    voltageField_->setFixedWidth(70);
    voltageField_->setMaxLength(32);
    voltageField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    style::field(voltageField_,
                 {QColor(255, 255, 255, 0x1F), Qt::white, QColor(255, 255, 255, 0x4D),
                  AppColors::ch1Color()},
                 14);
    voltageField_->installEventFilter(this);
    connect(voltageField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->editVoltageText(text); });
    connect(voltageField_, &QLineEdit::returnPressed, this,
            [this] { state_->submitVolt(voltageField_->text()); });
    line->addWidget(voltageField_);
    auto* plus = stepButton(QStringLiteral("add"));
    connect(plus, &QToolButton::clicked, this, [this] { state_->stepVoltage(+1); });
    line->addWidget(plus);
    voltageSteps_ = new QComboBox();
    for (double step : SignalGeneratorPanelState::voltageSteps)
        voltageSteps_->addItem(SignalGeneratorPanelState::formatVoltStep(step), step);
    connect(voltageSteps_, &QComboBox::activated, this, [this](int index) {
        state_->setVoltageStep(voltageSteps_->itemData(index).toDouble());
    });
    line->addWidget(voltageSteps_);
    line->addStretch(1);
    column->addLayout(line);
    voltageSlider_ = new QSlider(Qt::Horizontal);
    voltageSlider_->setRange(0, 5000); // one step per millivolt
    connect(voltageSlider_, &QSlider::valueChanged, this,
            [this](int millivolts) { state_->onVoltChangedThrottled(millivolts / 1000.0); });
    column->addWidget(voltageSlider_);
    return w;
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
    const int waveform = s.inputs().waveform;
    for (int code = 0; code < 4; ++code)
        segments_->button(code)->setChecked(code == waveform);
    arb_->setChecked(s.isArb());
    arb_->setText(s.isArb() ? QStringLiteral("Arb%1").arg(s.arbSlot() + 1) : QStringLiteral("ARB"));
    controls_->setCurrentIndex(s.showsDc() ? 1 : 0);

    // What the user is typing stays until it is submitted.
    if (!frequencyField_->hasFocus() && frequencyField_->text() != s.frequencyText())
        frequencyField_->setText(s.frequencyText());
    if (!voltageField_->hasFocus() && voltageField_->text() != s.voltageText())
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
