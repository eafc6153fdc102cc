#include "response/ui/response_screen.h"

#include "common/ui/accessibility.h"
#include "common/ui/style_kit.h"
#include "device/instrument_values.h"
#include "response/response_screen_state.h"
#include "response/ui/response_plot.h"
#include "settings/app_colors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vesk {

namespace {
const QColor accent(0x21, 0x96, 0xF3);
constexpr int panelWidth = 290;

// A label that a screen reader reads as a live reading.
void showReading(QLabel* label, const QString& text) {
    label->setText(text);
    a11y::setReading(label, text);
}
} // namespace

ResponseScreen::ResponseScreen(const ScreenContext& context, ResponseRoute route, QWidget* parent)
    : Screen(context, parent), state_(new ResponseScreenState(context, std::move(route), this)) {
    setObjectName(QStringLiteral("responseScreen"));
    style::fillGround(this, AppColors::backgroundColor());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto [bar, row] = style::titleBar([this] { this->context().navigator.back(); });
    row->addWidget(style::label(tr("Frequency response"), {20, false, Qt::white}));
    a11y::nameScreen(this, tr("Frequency response"));
    row->addStretch(1);
    column->addWidget(bar);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(8, 0, 8, 8);
    body->setSpacing(8);
    plot_ = new ResponsePlot();
    // The arrows move the cursor while the plot has the focus: the plot reads the cursor's point,
    // at the pace of a reading while a held arrow runs along the sweep.
    a11y::markReading(plot_, tr("Gain and phase over frequency"));
    plot_->onPointed = [this](int index) { state_->setCursor(index); };
    body->addWidget(plot_, 1);
    body->addWidget(buildPanel());
    column->addLayout(body, 1);

    bindKey(QKeySequence(Qt::Key_Escape), [this] { this->context().navigator.back(); });
    bindKey(QKeySequence(Qt::Key_Left), [this] { state_->moveCursor(-1); });
    bindKey(QKeySequence(Qt::Key_Right), [this] { state_->moveCursor(1); });
    bindKey(QKeySequence(Qt::CTRL | Qt::Key_Left), [this] { state_->moveCursor(-10); });
    bindKey(QKeySequence(Qt::CTRL | Qt::Key_Right), [this] { state_->moveCursor(10); });
    bindKey(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { state_->saveCsv(); });
    bindKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
            [this] { state_->savePng(plotImage()); });
    setFocusPolicy(Qt::ClickFocus);
    // Focus handed to the screen itself (a click on its ground) goes to Start, under Enter; a new
    // screen still opens on its first control, the back arrow, as every screen does.
    setFocusProxy(startStop_);

    // Tab goes down the panel in reading order and then to the plot, whose cursor the arrows move.
    QWidget* order[] = {start_,   stop_,      points_,           frames_,    roles_,     startStop_,
                        compare_, calibrate_, clearCalibration_, exportCsv_, exportPng_, plot_};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(state_, &ResponseScreenState::changed, this, &ResponseScreen::rebuild);
    rebuild();
}

ResponseScreen::~ResponseScreen() = default;

void ResponseScreen::dispose() {
    state_->close();
}

QWidget* ResponseScreen::buildPanel() {
    auto* panel = new QWidget();
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(8);

    auto* form = new QFormLayout();
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(6);
    const auto frequencyField = [](const QString& name) {
        auto* box = new QDoubleSpinBox();
        box->setRange(generatorMinFrequency, generatorMaxFrequency);
        box->setDecimals(1);
        box->setSuffix(tr(" Hz"));
        box->setAccessibleName(name);
        box->setKeyboardTracking(false);
        // Numbers read the same in every language ("10.0 Hz"), as everywhere in the program.
        box->setLocale(QLocale::c());
        return box;
    };
    start_ = frequencyField(tr("Start frequency"));
    stop_ = frequencyField(tr("Stop frequency"));
    points_ = new QSpinBox();
    points_->setRange(minSweepPoints, maxSweepPoints);
    points_->setAccessibleName(tr("Points"));
    points_->setKeyboardTracking(false);
    frames_ = new QSpinBox();
    frames_->setRange(1, maxFramesPerPoint);
    frames_->setAccessibleName(tr("Frames averaged per point"));
    frames_->setKeyboardTracking(false);
    roles_ = new QComboBox();
    roles_->addItem(tr("CH1 in, CH2 out"));
    roles_->addItem(tr("CH2 in, CH1 out"));
    roles_->setAccessibleName(tr("Channel roles"));
    a11y::nameByLabel(roles_);
    form->addRow(tr("Start"), start_);
    form->addRow(tr("Stop"), stop_);
    form->addRow(tr("Points"), points_);
    form->addRow(tr("Average"), frames_);
    form->addRow(tr("Roles"), roles_);
    column->addLayout(form);
    connect(start_, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { state_->setStartHz(v); });
    connect(stop_, &QDoubleSpinBox::valueChanged, this, [this](double v) { state_->setStopHz(v); });
    connect(points_, &QSpinBox::valueChanged, this, [this](int v) { state_->setPoints(v); });
    connect(frames_, &QSpinBox::valueChanged, this,
            [this](int v) { state_->setFramesPerPoint(v); });
    connect(roles_, &QComboBox::currentIndexChanged, this, [this](int index) {
        state_->setRoles(index == 1 ? ChannelRoles::stimulusCh2 : ChannelRoles::stimulusCh1);
    });

    startStop_ = new QPushButton();
    style::filledButton(startStop_, accent, accent.darker(160));
    startStop_->setMinimumHeight(36);
    connect(startStop_, &QPushButton::clicked, this, [this] { state_->startOrStop(); });
    column->addWidget(startStop_);

    progress_ = new QProgressBar();
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    progress_->setAccessibleName(tr("Sweep progress"));
    progress_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: #33FFFFFF; }"
                                            "QProgressBar::chunk { background: %1; }")
                                 .arg(accent.name()));
    column->addWidget(progress_);
    progressText_ = style::label(QString(), {13, false, QColor(255, 255, 255, 0xB3)});
    a11y::markReading(progressText_, tr("Progress"));
    column->addWidget(progressText_);

    column->addWidget(style::rule(Qt::Horizontal, AppColors::borderColor()));
    readouts_ = style::label(QString(), {14, false, Qt::white});
    readouts_->setWordWrap(true);
    a11y::markReading(readouts_, tr("Read-outs"));
    column->addWidget(readouts_);
    cursor_ = style::label(QString(), {14, true, Qt::white});
    cursor_->setWordWrap(true);
    a11y::markReading(cursor_, tr("Cursor"));
    column->addWidget(cursor_);
    compare_ = new QCheckBox(tr("Show the previous sweep"));
    compare_->setChecked(true);
    style::applyText(compare_, {13, false, Qt::white});
    connect(compare_, &QCheckBox::toggled, this, &ResponseScreen::rebuild);
    column->addWidget(compare_);
    column->addStretch(1);

    // The through calibration: what it is, and taking or clearing it.
    column->addWidget(style::rule(Qt::Horizontal, AppColors::borderColor()));
    calibration_ = style::label(QString(), {13, false, QColor(255, 255, 255, 0xB3)});
    calibration_->setWordWrap(true);
    a11y::markReading(calibration_, tr("Calibration"));
    column->addWidget(calibration_);
    auto* calibrationRow = new QHBoxLayout();
    calibrate_ = new QPushButton(tr("Calibrate…"));
    calibrate_->setToolTip(tr("Calibrate: connect both inputs to the generator"));
    calibrate_->setAccessibleDescription(calibrate_->toolTip());
    clearCalibration_ = new QPushButton(tr("Clear calibration"));
    for (QPushButton* b : {calibrate_, clearCalibration_}) {
        style::outlinedButton(b, accent, 14);
        b->setMinimumHeight(32);
        calibrationRow->addWidget(b);
    }
    connect(calibrate_, &QPushButton::clicked, this, [this] { state_->calibrate(); });
    connect(clearCalibration_, &QPushButton::clicked, this, [this] { state_->clearCalibration(); });
    column->addLayout(calibrationRow);

    auto* exports = new QHBoxLayout();
    exportCsv_ = new QPushButton(tr("Export CSV"));
    exportPng_ = new QPushButton(tr("Export PNG"));
    exportCsv_->setToolTip(tr("Save the sweep as CSV (%1)").arg(QStringLiteral("Ctrl+S")));
    exportPng_->setToolTip(tr("Save the plots as PNG (%1)").arg(QStringLiteral("Ctrl+Shift+S")));
    for (QPushButton* b : {exportCsv_, exportPng_}) {
        style::outlinedButton(b, accent, 14);
        b->setMinimumHeight(32);
        exports->addWidget(b);
    }
    connect(exportCsv_, &QPushButton::clicked, this, [this] { state_->saveCsv(); });
    connect(exportPng_, &QPushButton::clicked, this, [this] { state_->savePng(plotImage()); });
    column->addLayout(exports);

    auto* scroll = new QScrollArea();
    style::transparentScrollArea(scroll, Qt::Vertical);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFixedWidth(panelWidth);
    scroll->setWidget(panel);
    return scroll;
}

void ResponseScreen::rebuild() {
    const ResponseScreenState& s = *state_;
    const SweepSettings& settings = s.settings();
    const bool running = s.running();
    {
        const QSignalBlocker b1(start_), b2(stop_), b3(points_), b4(frames_), b5(roles_);
        start_->setValue(settings.startHz);
        stop_->setValue(settings.stopHz);
        points_->setValue(settings.points);
        frames_->setValue(settings.framesPerPoint);
        roles_->setCurrentIndex(settings.roles == ChannelRoles::stimulusCh2 ? 1 : 0);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{start_, stop_, points_, frames_, roles_})
        w->setEnabled(!running);
    startStop_->setText(running ? tr("Stop") : tr("Start sweep"));
    showReading(calibration_, s.calibrationText());
    calibrate_->setEnabled(!running && !s.calibrating());
    clearCalibration_->setEnabled(!running && !s.calibrating() && s.canClearCalibration());
    const SweepProgress progress = s.progress();
    progress_->setRange(0, std::max(1, progress.total));
    progress_->setValue(progress.done);
    progress_->setVisible(running || !s.points().empty());
    showReading(progressText_, running
                                   ? s.progressText()
                                   : (s.points().empty() ? tr("No sweep yet")
                                                         : tr("%1 points").arg(s.points().size())));
    showReading(readouts_, s.readoutLines().join(QLatin1Char('\n')));
    showReading(cursor_, s.cursorText());
    a11y::setReading(plot_, s.cursorText());
    exportCsv_->setEnabled(!s.points().empty());
    exportPng_->setEnabled(!s.points().empty());

    ResponsePlot::Inputs inputs;
    inputs.points = s.points();
    if (compare_->isChecked())
        inputs.previous = s.previous();
    // The axis spans the sweep measured (so that its points come in on a fixed scale) and the one
    // it is compared with; before any, the settings.
    const SweepSettings& shown = running || !s.points().empty() ? s.swept() : settings;
    inputs.fromHz = shown.startHz;
    inputs.toHz = shown.stopHz;
    if (!inputs.previous.empty()) {
        inputs.fromHz = std::min(inputs.fromHz, inputs.previous.front().frequencyHz);
        inputs.toHz = std::max(inputs.toHz, inputs.previous.back().frequencyHz);
    }
    inputs.cursor = s.cursor();
    plot_->setInputs(std::move(inputs));
}

QImage ResponseScreen::plotImage() const {
    return plot_->grab().toImage();
}

} // namespace vesk
