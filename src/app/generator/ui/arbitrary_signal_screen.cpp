#include "generator/ui/arbitrary_signal_screen.h"

#include "common/number_format.h"
#include "common/ui/accessibility.h"
#include "common/ui/busy_indicator.h"
#include "common/ui/icon_font.h"
#include "common/ui/long_press.h"
#include "common/ui/style_kit.h"
#include "settings/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

constexpr double maxSample = ArbitraryEditorState::maxSample;
const QColor dimGrey(0x9E, 0x9E, 0x9E);

QString slotName(int slot) {
    return QStringLiteral("Arb%1").arg(slot + 1);
}

// Double tap and long press on a harmonic's label both zero that harmonic.
class ZeroGesture : public QObject {
public:
    ZeroGesture(QToolButton* label, std::function<void()> zero)
        : QObject(label), zero_(std::move(zero)) {
        label->installEventFilter(this);
        connect(new LongPress(label, ArbitrarySignalScreen::tr("Set to zero")),
                &LongPress::longPressed, this, [this] { zero_(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QWidget*>(watched)->isEnabled()) {
            zero_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> zero_;
};

} // namespace

// --- Painter ---------------------------------------------------------------------------------

void WaveformPainter::paint(QPainter& painter, QSizeF size) const {
    const double w = size.width();
    const double h = size.height();
    painter.fillRect(QRectF(QPointF(0, 0), size), QColor(0, 0, 0, 77));

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(255, 255, 255, 31), 1));
    for (int i = 0; i <= 8; ++i) {
        painter.drawLine(QPointF(w * i / 8, 0), QPointF(w * i / 8, h));
        painter.drawLine(QPointF(0, h * i / 8), QPointF(w, h * i / 8));
    }
    painter.setPen(QPen(QColor(255, 255, 255, 61), 1));
    painter.drawLine(QPointF(0, h / 2), QPointF(w, h / 2));

    painter.setRenderHint(QPainter::Antialiasing, true);
    QPolygonF line;
    line.reserve(static_cast<qsizetype>(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i)
        line << QPointF(i * w / maxSample, (1 - samples[i] / maxSample) * h);
    painter.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(line);

    if (!anchorX || !anchorY)
        return;
    for (int k = 0; k < ArbitraryEditorState::anchorCount; ++k) {
        const QPointF centre((*anchorX)[k] * w / maxSample, (1 - (*anchorY)[k] / maxSample) * h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(centre, 6, 6);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accent, 2));
        painter.drawEllipse(centre, 6, 6);
    }
}

// --- Canvas ----------------------------------------------------------------------------------

WaveformCanvas::WaveformCanvas(ArbitraryEditorState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setCursor(Qt::CrossCursor);
    setMinimumSize(120, 80);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(ArbitrarySignalScreen::tr("Waveform drawing area"));
    setAccessibleDescription(
        ArbitrarySignalScreen::tr("Left and Right choose a point, Up and Down move it"));
    // Read as the chosen anchor's level, 0 to 255.
    a11y::readInUnits(this, {.value = [this] { return state_.anchorY()[chosen_]; },
                             .minimum = 0,
                             .maximum = maxSample,
                             .step = 1,
                             .text =
                                 [this] {
                                     return ArbitrarySignalScreen::tr("Point %1 of %2: %3")
                                         .arg(chosen_ + 1)
                                         .arg(ArbitraryEditorState::anchorCount)
                                         .arg(qRound(state_.anchorY()[chosen_]));
                                 },
                             .set = [this](double level) { moveAnchorTo(level); }});
    connect(&state_, &ArbitraryEditorState::samplesChanged, this, [this] {
        update();
        a11y::valueChanged(this);
    });
}

QPointF WaveformCanvas::anchorPoint(int k) const {
    return {state_.anchorX()[k] * width() / maxSample,
            (1 - state_.anchorY()[k] / maxSample) * height()};
}

void WaveformCanvas::moveAnchorTo(double level) {
    // The same drag as a pointer's: it grabs the chosen anchor, moves it and lets it go.
    state_.setEditMode(ArbEditMode::pointEdit);
    const QPointF from = anchorPoint(chosen_);
    const QPointF to(from.x(), (1 - std::clamp(level, 0.0, maxSample) / maxSample) * height());
    state_.dragStart(from, size());
    state_.dragUpdate(to, size());
    state_.dragEnd();
}

void WaveformCanvas::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool editing = state_.editMode() == ArbEditMode::pointEdit;
    const double level = state_.anchorY()[chosen_];
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (editing)
            chosen_ = std::clamp(chosen_ + (event->key() == Qt::Key_Left ? -1 : 1), 0,
                                 ArbitraryEditorState::anchorCount - 1);
        state_.setEditMode(ArbEditMode::pointEdit); // the first arrow shows the anchors
        update();
        a11y::valueChanged(this);
        break;
    case Qt::Key_Up:
        moveAnchorTo(level + 1);
        break;
    case Qt::Key_Down:
        moveAnchorTo(level - 1);
        break;
    case Qt::Key_PageUp:
        moveAnchorTo(level + 16);
        break;
    case Qt::Key_PageDown:
        moveAnchorTo(level - 16);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void WaveformCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 8, 8);
    painter.save();
    painter.setClipPath(rounded);
    const bool anchors = state_.editMode() == ArbEditMode::pointEdit;
    WaveformPainter{state_.samples(), anchors ? &state_.anchorX() : nullptr,
                    anchors ? &state_.anchorY() : nullptr, AppColors::ch1Color()}
        .paint(painter, size());
    painter.restore();
    painter.setPen(QPen(AppColors::borderColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded);
    if (anchors && hasFocus()) {
        // The anchor the arrows move.
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(anchorPoint(chosen_), 10, 10);
    }
}

void WaveformCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    state_.dragStart(event->position(), size());
}

void WaveformCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_)
        state_.dragUpdate(event->position(), size());
}

void WaveformCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    state_.dragEnd();
}

// --- Screen ----------------------------------------------------------------------------------

ArbitrarySignalScreen::ArbitrarySignalScreen(const ScreenContext& context,
                                             ArbitraryEditorInputs inputs, QWidget* parent)
    : Screen(context, parent), state_(new ArbitraryEditorState(context, std::move(inputs), this)) {
    setObjectName(QStringLiteral("arbitrarySignalScreen"));
    style::fillGround(this, AppColors::backgroundColor());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBar());

    loadingBar_ = new QProgressBar();
    loadingBar_->setRange(0, 0);
    loadingBar_->setTextVisible(false);
    loadingBar_->setFixedHeight(2);
    loadingBar_->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; background: transparent; }"
                       "QProgressBar::chunk { background: %1; }")
            .arg(AppColors::ch1Color().name()));
    auto* loadingStrip = new QWidget();
    loadingStrip->setFixedHeight(2);
    auto* strip = new QVBoxLayout(loadingStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(loadingBar_);
    column->addWidget(loadingStrip);

    auto* canvasHolder = new QVBoxLayout();
    canvasHolder->setContentsMargins(canvasMargin, canvasMargin, canvasMargin, canvasMargin);
    canvas_ = new WaveformCanvas(*state_);
    canvasHolder->addWidget(canvas_);
    column->addLayout(canvasHolder, 1);
    column->addWidget(buildFooter());
    column->addWidget(buildFourierPanel());

    connect(state_, &ArbitraryEditorState::controlsChanged, this,
            &ArbitrarySignalScreen::refreshControls);
    connect(state_, &ArbitraryEditorState::samplesChanged, this,
            &ArbitrarySignalScreen::refreshSliders);

    bindKey(QKeySequence::Undo, [this] { state_->undo(); });
    bindKey(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { state_->save(); });
    bindKey(QKeySequence(Qt::Key_Escape), [this] { state_->requestBack(); });
    // A click on the screen's ground keeps its keys working; Tab passes it by for its controls.
    setFocusPolicy(Qt::ClickFocus);

    refreshControls();
    state_->loadFromDevice();
}

ArbitrarySignalScreen::~ArbitrarySignalScreen() = default;

void ArbitrarySignalScreen::dispose() {
    state_->dispose();
}

QWidget* ArbitrarySignalScreen::buildTitleBar() {
    const auto [bar, row] = style::titleBar([this] { state_->requestBack(); });
    const QString title = tr("Arbitrary Waveform — %1").arg(slotName(state_->slot()));
    row->addWidget(style::label(title, {20, false, Qt::white}));
    a11y::nameScreen(this, title);
    row->addStretch(1);

    undoButton_ = style::titleAction(QStringLiteral("undo"), tr("Undo"));
    connect(undoButton_, &QToolButton::clicked, this, [this] { state_->undo(); });
    freeDrawButton_ = style::titleAction(QStringLiteral("gesture"), tr("Free draw"));
    connect(freeDrawButton_, &QToolButton::clicked, this,
            [this] { state_->setEditMode(ArbEditMode::freeDraw); });
    pointEditButton_ = style::titleAction(QStringLiteral("polyline"), tr("Point edit"));
    connect(pointEditButton_, &QToolButton::clicked, this,
            [this] { state_->setEditMode(ArbEditMode::pointEdit); });
    auto* load = style::titleAction(QStringLiteral("upload_file"), tr("Load from CSV/TXT"));
    connect(load, &QToolButton::clicked, this, [this] { state_->importFile(); });
    auto* backup = style::titleAction(QStringLiteral("save"), tr("Backup current waveform to CSV"));
    connect(backup, &QToolButton::clicked, this, [this] { state_->backupToFile(); });
    for (QToolButton* b : {undoButton_, freeDrawButton_, pointEditButton_, load, backup})
        row->addWidget(b);
    return bar;
}

QWidget* ArbitrarySignalScreen::buildFooter() {
    auto* footer = new QWidget();
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(canvasMargin, 0, canvasMargin, 12);
    row->setSpacing(12);
    row->addWidget(
        style::label(tr("256 samples · 8-bit (0–255)"), {13, false, QColor(255, 255, 255, 0x99)}));
    row->addStretch(1);

    fourierButton_ = new QPushButton();
    style::textButton(fourierButton_, Qt::white);
    fourierButton_->setIconSize(QSize(20, 20));
    connect(fourierButton_, &QPushButton::clicked, this, [this] { state_->toggleFourierPanel(); });
    row->addWidget(fourierButton_);

    componentToggle_ = new QWidget();
    auto* toggleRow = new QHBoxLayout(componentToggle_);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(0);
    cosButton_ = new QPushButton(tr("Cos"));
    sinButton_ = new QPushButton(tr("Sin"));
    style::toggleBox(cosButton_, AppColors::ch1Color(), style::Corners::left);
    style::toggleBox(sinButton_, AppColors::ch2Color(), style::Corners::right);
    for (QPushButton* b : {cosButton_, sinButton_}) {
        // Which component the sliders edit must read at a glance, not only by the fill.
        b->setStyleSheet(b->styleSheet() +
                         QStringLiteral("QPushButton { color: %1; }"
                                        "QPushButton:checked { color: white; font-weight: bold; }")
                             .arg(dimGrey.name()));
        b->setCheckable(true);
        b->setFixedSize(52, 32);
        toggleRow->addWidget(b);
    }
    connect(cosButton_, &QPushButton::clicked, this,
            [this] { state_->setFourierComponent(FourierComponent::cosine); });
    connect(sinButton_, &QPushButton::clicked, this,
            [this] { state_->setFourierComponent(FourierComponent::sine); });
    row->addWidget(componentToggle_);

    saveButton_ = new QPushButton();
    const QColor accent = AppColors::ch1Color();
    QColor paler = accent;
    paler.setAlphaF(0.45f);
    style::filledButton(saveButton_, accent, paler);
    saveButton_->setMinimumSize(150, 40);
    saveButton_->setIconSize(QSize(20, 20));
    connect(saveButton_, &QPushButton::clicked, this, [this] { state_->save(); });
    saveSpinner_ = new BusyIndicator(16, saveButton_);
    saveSpinner_->move(14, 12);
    saveSpinner_->hide();
    row->addWidget(saveButton_);
    return footer;
}

QWidget* ArbitrarySignalScreen::buildFourierPanel() {
    fourierPanel_ = new QWidget();
    fourierPanel_->setObjectName(QStringLiteral("fourierPanel"));
    fourierPanel_->setFixedHeight(fourierPanelHeight);
    fourierPanel_->setAttribute(Qt::WA_StyledBackground);
    fourierPanel_->setStyleSheet(QStringLiteral(
        "#fourierPanel { background: rgba(0, 0, 0, 64); border-top: 1px solid rgba(255, 255, "
        "255, 31); }"));
    auto* layout = new QVBoxLayout(fourierPanel_);
    // Room below for the scroll bar that shows when the harmonics are wider than the window.
    layout->setContentsMargins(8, 4, 8, 6);
    fourierScroll_ = new QScrollArea();
    style::transparentScrollArea(fourierScroll_, Qt::Horizontal);
    fourierScroll_->setWidgetResizable(true);
    fourierScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columnsHost_ = new QWidget();
    columnsHost_->setAutoFillBackground(false);
    columnsRow_ = new QHBoxLayout(columnsHost_);
    columnsRow_->setContentsMargins(0, 0, 0, 0);
    columnsRow_->setSpacing(0);
    for (int k = 0; k < ArbitraryEditorState::harmonicCount; ++k)
        columnsRow_->addWidget(buildHarmonicColumn(k, harmonicColumnWidth), 1);
    // Narrower than a column each, the row scrolls; wider, the columns share the width.
    columnsHost_->setMinimumWidth(ArbitraryEditorState::harmonicCount * harmonicColumnWidth);
    fourierScroll_->setWidget(columnsHost_);
    layout->addWidget(fourierScroll_);
    fourierPanel_->hide();
    return fourierPanel_;
}

QWidget* ArbitrarySignalScreen::buildHarmonicColumn(int k, int columnWidth) {
    auto* column = new QWidget();
    column->setMinimumWidth(columnWidth);
    // Equal shares whatever the labels ask for: "Fund" would otherwise widen its column.
    column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    const QString name = k == 0 ? QStringLiteral("DC") : k == 1 ? tr("Fund") : QString::number(k);
    // Read as what it is, not as its short caption ("5", "Fund").
    const QString spoken = k == 0   ? QStringLiteral("DC")
                           : k == 1 ? tr("Fundamental")
                                    : tr("Harmonic %1").arg(k);
    auto* label = new QToolButton();
    label->setText(name);
    label->setAccessibleName(spoken);
    label->setAutoRaise(true);
    label->setToolTip(tr("Double-click, hold or press %1 to zero").arg(LongPress::keyName()));
    style::applyText(label, {12, false, dimGrey}); // 9 pt
    new ZeroGesture(label, [this, k] { state_->zeroHarmonic(k); });
    layout->addWidget(label, 0, Qt::AlignHCenter);

    auto* slider = new HarmonicSlider();
    slider->setAccessibleName(tr("%1 level").arg(spoken));
    connect(slider, &HarmonicSlider::dragStarted, this,
            [this, k] { state_->beginHarmonicDrag(k); });
    connect(slider, &HarmonicSlider::moved, this,
            [this, k](double value) { state_->setHarmonicComponent(k, value); });
    layout->addWidget(slider, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    sliders_.push_back(slider);
    harmonicLabels_.push_back(label);
    return column;
}

void ArbitrarySignalScreen::refreshControls() {
    const ArbitraryEditorState& s = *state_;
    const QColor accent = AppColors::ch1Color();
    loadingBar_->setVisible(s.isLoading());

    undoButton_->setEnabled(s.canUndo());
    undoButton_->setToolTip(s.canUndo() ? tr("Undo") : tr("Nothing to undo"));
    style::paintTitleAction(undoButton_, s.canUndo() ? Qt::white : QColor(255, 255, 255, 0x61));
    style::paintTitleAction(freeDrawButton_,
                            s.editMode() == ArbEditMode::freeDraw ? accent : dimGrey);
    style::paintTitleAction(pointEditButton_,
                            s.editMode() == ArbEditMode::pointEdit ? accent : dimGrey);
    // A gesture mode's state is read with the button as its description, as the control bar's
    // are (Qt 6.4 gives a screen reader a checkable button as a plain push button, whose pressed
    // state Orca does not speak), and a change is spoken wherever the focus is.
    QStringList changed;
    for (auto [button, mode] : {std::pair{freeDrawButton_, ArbEditMode::freeDraw},
                                std::pair{pointEditButton_, ArbEditMode::pointEdit}}) {
        const bool on = s.editMode() == mode;
        a11y::setToggled(button, on);
        const QString state = on ? tr("selected") : tr("off");
        if (button->accessibleDescription() == state)
            continue;
        if (!button->accessibleDescription().isEmpty() && button->isVisible())
            changed << tr("%1: %2").arg(button->accessibleName(), state);
        button->setAccessibleDescription(state);
    }
    if (!changed.isEmpty())
        a11y::notify(this, changed.join(QStringLiteral(", ")));

    fourierButton_->setText(s.showsFourier() ? tr("Hide Fourier") : tr("Fourier"));
    fourierButton_->setIcon(QIcon(IconFont::pixmap(s.showsFourier() ? QStringLiteral("expand_more")
                                                                    : QStringLiteral("equalizer"),
                                                   20, Qt::white)));
    componentToggle_->setVisible(s.showsFourier());
    cosButton_->setChecked(s.fourierComponent() == FourierComponent::cosine);
    sinButton_->setChecked(s.fourierComponent() == FourierComponent::sine);
    fourierPanel_->setVisible(s.showsFourier());

    saveButton_->setEnabled(!s.isSaving());
    saveButton_->setText(s.isSaving() ? tr("Saving…") : tr("Save to %1").arg(slotName(s.slot())));
    saveButton_->setIcon(
        s.isSaving() ? QIcon() : QIcon(IconFont::pixmap(QStringLiteral("upload"), 20, Qt::white)));
    saveSpinner_->setVisible(s.isSaving());
    refreshSliders();
}

void ArbitrarySignalScreen::refreshSliders() {
    if (!state_->showsFourier())
        return;
    const ArbitraryEditorState& s = *state_;
    const QColor color = s.fourierComponent() == FourierComponent::cosine ? AppColors::ch1Color()
                                                                          : AppColors::ch2Color();
    for (int k = 0; k < static_cast<int>(sliders_.size()); ++k) {
        const bool enabled = s.isHarmonicEnabled(k) && s.spectrum().has_value();
        sliders_[k]->setEnabled(enabled);
        harmonicLabels_[k]->setEnabled(enabled);
        sliders_[k]->setColor(color);
        sliders_[k]->setValue(s.harmonicSliderValue(k));
    }
}

} // namespace vesk
