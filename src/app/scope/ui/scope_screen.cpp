#include "scope/ui/scope_screen.h"

#include "common/ui/style_kit.h"
#include "scope/measurements.h"
#include "scope/scope_screen_state.h"
#include "scope/scope_shortcuts.h"
#include "scope/ui/gesture_area.h"
#include "scope/ui/measurement_overlay.h"
#include "scope/ui/scale_readout.h"
#include "scope/ui/scope_chart.h"
#include "scope/ui/scope_control_bar.h"
#include "settings/app_colors.h"
#include "settings/theme_manager.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>

namespace vesk {

ScopeScreen::ScopeScreen(const ScreenContext& context, ScopeScreenState* state,
                         ScopeScreenParts parts, QWidget* parent)
    : Screen(context, parent), state_(state), parts_(std::move(parts)) {
    state_->setParent(this);
    // Gestures land in the state with positions local to the main area and its current size.
    auto area = [this] { return QSizeF(gestureArea_->size()); };
    PointerGestures::Handlers handlers{
        .tap = [this, area](QPointF at) { state_->handleTapDown(at, area()); },
        .panStart = [this, area](QPointF at) { state_->handlePanStart(at, area()); },
        .panUpdate = [this, area](QPointF at) { state_->handlePanUpdate(at, area()); },
        .panEnd = [this] { state_->handlePanEnd(); },
        .doubleTap = [this](QPointF) { state_->handleDoubleTap(); },
    };
    gestureArea_ = new GestureArea(handlers, this);
    chart_ = new ScopeChart(gestureArea_);
    measurement_ = new MeasurementOverlay(handlers, this);
    zoomOverlay_ = new ZoomOverlay(this);
    controlBar_ = new ScopeControlBar(this);
    readout_ = new ScaleReadout(this);
    generatorStrip_ = new QScrollArea(this);
    style::transparentScrollArea(generatorStrip_, Qt::Vertical);
    generatorStrip_->setWidgetResizable(true);
    generatorStrip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    generatorStrip_->hide();
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, AppColors::backgroundColor());
    setPalette(p);
    chart_->setState(&state_->state());

    connect(state_, &ScopeScreenState::controlsChanged, this, &ScopeScreen::rebuild);
    connect(state_, &ScopeScreenState::frameChanged, this, &ScopeScreen::refreshFrame);
    auto& theme = ThemeManager::instance();
    settingsSubscription_ = subscribeAll({&theme.ch1ColorNotifier, &theme.ch2ColorNotifier,
                                          &theme.persistenceNotifier, &theme.mathColorNotifier},
                                         [this] { rebuild(); });
    bindShortcuts();
    rebuild();
    state_->open();
}

void ScopeScreen::bindShortcuts() {
    for (const ScopeShortcut& shortcut : scopeShortcuts()) {
        const ScopeAction action = shortcut.action;
        bindKey(QKeySequence(shortcut.keys), [this, action] {
            ScopeScreenState& s = *state_;
            switch (action) {
            case ScopeAction::runStop:
                s.toggleFetching();
                break;
            case ScopeAction::single:
                s.singleShot();
                break;
            case ScopeAction::triggerMode:
                s.onUIModeSelected(UIMode::trigger);
                break;
            case ScopeAction::offsetMode:
                s.onUIModeSelected(UIMode::offset);
                break;
            case ScopeAction::scaleMode:
                s.onUIModeSelected(UIMode::scale);
                break;
            case ScopeAction::channel1:
                s.toggleChannelOnly(1);
                break;
            case ScopeAction::channel2:
                s.toggleChannelOnly(2);
                break;
            case ScopeAction::cursors:
                s.onMeasureModePressed();
                break;
            case ScopeAction::spectrum:
                s.showAdvancedMode(AdvancedMode::fft);
                break;
            case ScopeAction::xy:
                s.showAdvancedMode(AdvancedMode::xy);
                break;
            case ScopeAction::generator:
                s.toggleGenerator();
                break;
            case ScopeAction::multimeter:
                s.onMultimeterPressed();
                break;
            case ScopeAction::saveCsv:
                s.saveTraceToCsv();
                break;
            case ScopeAction::savePng:
                s.saveChartImage(chartImage());
                break;
            case ScopeAction::help:
                s.showDeviceInfoDialog();
                break;
            case ScopeAction::back:
                context().navigator.back();
                break;
            }
        });
    }
}

QImage ScopeScreen::chartImage() const {
    const qreal dpr = devicePixelRatioF();
    QImage image(gestureArea_->size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(AppColors::backgroundColor());
    QPainter painter(&image);
    gestureArea_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    if (readout_->isVisible())
        readout_->render(&painter, readout_->pos() - gestureArea_->pos(), QRegion(),
                         QWidget::DrawChildren);
    return image;
}

ScopeScreen::~ScopeScreen() {
    state_->close();
}

void ScopeScreen::dispose() {
    settingsSubscription_.reset();
    state_->close();
}

void ScopeScreen::refreshFrame() {
    const ScopeState& s = state_->state();
    if (!s.showsChart()) {
        refreshDcViews();
        return;
    }
    chart_->frameChanged();
    readout_->setInputs(s, chart_->style());
    if (measurement_->isVisible())
        measurement_->setFrame(s.ch1Trace, s.ch2Trace, timebaseLabel(s.shownTimebaseIndex()));
}

void ScopeScreen::rebuild() {
    const ScopeState& s = state_->state();
    const ChartStyle style = ChartStyle::fromSettings();
    chart_->setStyle(style);
    chart_->update();
    readout_->setVisible(s.showsChart());
    readout_->setInputs(s, style);
    zoomOverlay_->setVisible(s.scaleMode != ScaleMode::off && s.showsChart());
    zoomOverlay_->setSpectrum(s.advancedMode == AdvancedMode::fft);
    rebuildMeasurement();
    rebuildControlBar();
    rebuildGenerator();
    refreshDcViews();
    layoutLayers();
}

void ScopeScreen::refreshDcViews() {
    const ScopeState& s = state_->state();
    chart_->setVisible(s.showsChart());
    if (!s.showsChart() && !dcViews_ && parts_.dcViews)
        dcViews_ = parts_.dcViews(gestureArea_);
    if (dcViews_) {
        dcViews_->setGeometry(gestureArea_->rect());
        dcViews_->setVisible(!s.showsChart());
    }
}

void ScopeScreen::rebuildGenerator() {
    const ScopeState& s = state_->state();
    generatorStrip_->setVisible(s.isGeneratorVisible);
    if (s.isGeneratorVisible && !generator_ && parts_.generatorPanel) {
        generator_ = parts_.generatorPanel(nullptr);
        generatorStrip_->setWidget(generator_);
    }
}

void ScopeScreen::rebuildControlBar() {
    const ScopeState& s = state_->state();
    const QColor grey = ScopeControlBar::grey;
    ControlBarInputs in;
    in.isExpanded = s.controlsExpanded;
    in.onToggleExpanded = [this] { state_->toggleExpanded(); };
    in.triggerChannel = s.triggerChannel;
    in.onTriggerChannelChanged = [this](int c) { state_->setTriggerChannel(c); };
    in.isRisingEdge = s.isRisingEdge;
    in.onTriggerEdgeChanged = [this](bool rising) { state_->setTriggerEdge(rising); };
    in.onUIModeSelected = [this](UIMode m) { state_->onUIModeSelected(m); };
    in.triggerModeColor = s.uiMode == UIMode::trigger ? AppColors::triggerLineColor() : grey;
    in.offsetModeColor = s.uiMode != UIMode::offset                ? grey
                         : s.gestureMode == GestureMode::offsetCh1 ? AppColors::ch1Color()
                         : s.gestureMode == GestureMode::offsetCh2 ? AppColors::ch2Color()
                                                                   : AppColors::mathColor();
    in.scaleModeColor = s.uiMode != UIMode::scale            ? grey
                        : s.scaleMode == ScaleMode::scaleCh1 ? AppColors::ch1Color()
                        : s.scaleMode == ScaleMode::scaleCh2 ? AppColors::ch2Color()
                                                             : AppColors::mathColor();
    in.channelSelection = s.channelSelection;
    in.onChannelSelectionChanged = [this](int c) { state_->setChannelSelection(c); };
    in.channelLabel = !s.showsChannel(2)   ? QStringLiteral("CH1")
                      : !s.showsChannel(1) ? QStringLiteral("CH2")
                                           : QStringLiteral("1/2");
    in.fetchMode = s.fetchMode;
    in.onToggleFetching = [this] { state_->toggleFetching(); };
    in.onToggleGenerator = [this] { state_->toggleGenerator(); };
    in.onDeviceInfo = [this] { state_->showDeviceInfoDialog(); };
    in.onMultimeterPressed = [this] { state_->onMultimeterPressed(); };
    in.onUserManual = [this] { state_->launchUserManual(); };
    in.onSaveCsv = [this] { state_->saveTraceToCsv(); };
    in.isGeneratorVisible = s.isGeneratorVisible;
    in.multimeterMode = s.multimeterMode;
    in.measureMode = s.measureMode;
    in.onMeasureModePressed = [this] { state_->onMeasureModePressed(); };
    in.mathMode = s.mathMode;
    in.onMathModePressed = [this] { state_->onMathModePressed(); };
    in.advancedMode = s.advancedMode;
    in.onToggleAdvancedMode = [this] { state_->toggleAdvancedMode(); };
    in.onPianoMode = [this] { state_->activatePianoMode(); };
    // The piano is wired with its feature.
    controlBar_->setInputs(std::move(in));
}

void ScopeScreen::rebuildMeasurement() {
    const ScopeState& s = state_->state();
    const bool shown = s.measureMode > 0 && s.showsChart() && s.isTimeDisplay();
    measurement_->setVisible(shown);
    if (!shown)
        return;
    MeasurementInputs in;
    in.cursorT1 = s.cursorT1;
    in.cursorT2 = s.cursorT2;
    std::tie(in.cursorV1, in.cursorV2) = state_->measuredVCursors();
    in.onCursorT1Changed = [this](double v) { state_->setCursorT1(v); };
    in.onCursorT2Changed = [this](double v) { state_->setCursorT2(v); };
    in.onCursorV1Changed = [this](double v) { state_->setCursorV1(v); };
    in.onCursorV2Changed = [this](double v) { state_->setCursorV2(v); };
    in.measureMode = s.measureMode;
    in.ch1Points = s.ch1Trace;
    in.ch2Points = s.ch2Trace;
    in.timePerDivLabel = timebaseLabel(s.shownTimebaseIndex());
    in.ch1VoltsPerDiv = voltsPerDivTable[static_cast<std::size_t>(s.ch1ScaleIndex)];
    in.ch2VoltsPerDiv = voltsPerDivTable[static_cast<std::size_t>(s.ch2ScaleIndex)];
    in.mathVoltsPerDiv = voltsPerDivTable[static_cast<std::size_t>(s.mathScaleIndex)];
    in.ch1Offset = s.ch1Offset;
    in.ch2Offset = s.ch2Offset;
    in.mathOffset = s.mathOffset;
    in.ch1MeasureType = s.ch1MeasureType;
    in.ch2MeasureType = s.ch2MeasureType;
    in.onCh1MeasureTypeChanged = [this](MeasureType t) { state_->setMeasureType(1, t); };
    in.onCh2MeasureTypeChanged = [this](MeasureType t) { state_->setMeasureType(2, t); };
    measurement_->setInputs(std::move(in));
}

void ScopeScreen::layoutLayers() {
    const ScopeState& s = state_->state();
    QRect main = rect();
    if (s.isGeneratorVisible)
        main.setBottom(main.bottom() - generatorStripHeight);
    gestureArea_->setGeometry(main);
    generatorStrip_->setGeometry(0, main.bottom() + 1, width(), generatorStripHeight);
    chart_->setGeometry(gestureArea_->rect());
    measurement_->setGeometry(main);
    measurement_->raise();
    zoomOverlay_->setGeometry(main);
    zoomOverlay_->raise();
    controlBar_->adjustSize();
    controlBar_->move(main.left() + readoutMargin, main.top() + readoutMargin);
    controlBar_->raise();
    readout_->move(main.right() - readoutMargin - readout_->width() + 1,
                   main.top() + readoutMargin);
    readout_->raise();
}

void ScopeScreen::resizeEvent(QResizeEvent* event) {
    Screen::resizeEvent(event);
    layoutLayers();
}

} // namespace vesk
