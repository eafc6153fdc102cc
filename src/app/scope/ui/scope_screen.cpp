#include "scope/ui/scope_screen.h"

#include "common/number_format.h"
#include "common/ui/accessibility.h"
#include "common/ui/card_panel.h"
#include "common/ui/round_button.h"
#include "common/ui/style_kit.h"
#include "scope/measurements.h"
#include "scope/reference_traces.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/gesture_area.h"
#include "scope/ui/measurement_overlay.h"
#include "scope/ui/scale_readout.h"
#include "scope/ui/scope_actions.h"
#include "scope/ui/scope_chart.h"
#include "scope/ui/scope_control_bar.h"
#include "settings/app_colors.h"
#include "settings/theme_manager.h"
#include "signal/display_geometry.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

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
    actions_ = new ScopeActions(this, [this](ScopeAction action) { run(action); });
    for (const ScopeSaveEntry& entry : parts_.saveEntries) {
        auto* action = new QAction(entry.text, this);
        if (!entry.keys.isEmpty()) {
            action->setShortcut(QKeySequence(entry.keys));
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut); // as the table's keys
            addAction(action);
        }
        connect(action, &QAction::triggered, this, [save = entry.save] { save(); });
        action->setProperty("needsHeldFrame", entry.needsHeldFrame);
        action->setProperty("separatorBefore", entry.separatorBefore);
        saveActions_.push_back(action);
    }
    controlBar_ = new ScopeControlBar(*actions_, this);
    readout_ = new ScaleReadout(this);
    // What floats over the chart hides its clip marks only where it paints: the buttons' discs,
    // the read-out's boxes, the measurement strip and the zoom hints, not the gaps between them;
    // the references' labels keep clear of the same.
    std::vector<ScopeChart::Cover> covers;
    for (int i = 0; i < controlButtonCount; ++i) {
        RoundButton* button = controlBar_->button(static_cast<ControlButton>(i));
        covers.push_back({button, [button] { return button->face(); }});
    }
    covers.push_back({readout_, [readout = readout_] { return readout->boxes(); }});
    CardPanel* strip = measurement_->statsStrip();
    covers.push_back({strip, [strip] { return strip->box(); }});
    covers.push_back({zoomOverlay_, [zoom = zoomOverlay_] { return zoom->boxes(); }});
    chart_->setCoveredBy(std::move(covers));
    generatorStrip_ = new QScrollArea(this);
    style::transparentScrollArea(generatorStrip_, Qt::Vertical);
    generatorStrip_->setWidgetResizable(true);
    generatorStrip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    generatorStrip_->hide();
    generatorStrip_->setFocusPolicy(Qt::NoFocus); // Tab goes to the generator's controls
    style::fillGround(this, AppColors::backgroundColor());
    chart_->setState(&state_->state());
    if (parts_.references) {
        chart_->setReferences(&parts_.references->all());
        connect(parts_.references, &ReferenceTraces::changed, chart_,
                qOverload<>(&ScopeChart::update));
    }
    // The right button has no gesture on the chart: it opens the reference menu, there only (the
    // control bar's buttons keep theirs).
    for (QWidget* over :
         {static_cast<QWidget*>(gestureArea_), static_cast<QWidget*>(measurement_)}) {
        over->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(over, &QWidget::customContextMenuRequested, this,
                [this, over](QPoint at) { showReferenceMenu(over, at); });
    }

    connectControls();
    connect(state_, &ScopeScreenState::controlsChanged, this, &ScopeScreen::rebuild);
    connect(state_, &ScopeScreenState::frameChanged, this, &ScopeScreen::refreshFrame);
    auto& theme = ThemeManager::instance();
    settingsSubscription_ = subscribeAll(
        {&theme.ch1Color, &theme.ch2Color, &theme.persistenceEnabled, &theme.mathColor},
        [this] { rebuild(); });
    state_->setKeyTable([this] { return keyRows(); });
    rebuild();
    state_->open();
}

void ScopeScreen::run(ScopeAction action) {
    ScopeScreenState& s = *state_;
    const ScopeState& now = s.state();
    using A = ScopeAction;
    switch (action) {
    case A::runStop:
        s.toggleFetching();
        break;
    case A::single:
        s.singleShot();
        break;
    case A::triggerMode:
        s.onUIModeSelected(UIMode::trigger);
        break;
    case A::offsetMode:
        s.onUIModeSelected(UIMode::offset);
        break;
    case A::scaleMode:
        s.onUIModeSelected(UIMode::scale);
        break;
    case A::timebaseLonger:
    case A::timebaseShorter:
        s.stepTimebase(action == A::timebaseLonger ? 1 : -1);
        break;
    case A::ch1ScaleFiner:
    case A::ch1ScaleCoarser:
        s.stepVoltsPerDiv(1, action == A::ch1ScaleCoarser ? 1 : -1);
        break;
    case A::ch2ScaleFiner:
    case A::ch2ScaleCoarser:
        s.stepVoltsPerDiv(2, action == A::ch2ScaleCoarser ? 1 : -1);
        break;
    case A::triggerLevelUp:
    case A::triggerLevelDown:
        s.stepTriggerLevel(action == A::triggerLevelUp ? 1 : -1);
        break;
    case A::triggerLater:
    case A::triggerEarlier:
        s.stepTriggerPosition(action == A::triggerLater ? 1 : -1);
        break;
    case A::offsetUp:
    case A::offsetDown:
        s.stepOffset(action == A::offsetUp ? 1 : -1);
        break;
    case A::channel1:
        s.toggleChannelOnly(1);
        break;
    case A::channel2:
        s.toggleChannelOnly(2);
        break;
    case A::cursors:
        s.onMeasureModePressed();
        break;
    case A::spectrum:
        s.showAdvancedMode(AdvancedMode::fft);
        break;
    case A::xy:
        s.showAdvancedMode(AdvancedMode::xy);
        break;
    case A::generator:
        s.toggleGenerator();
        break;
    case A::multimeter:
        s.onMultimeterPressed();
        break;
    case A::autoset:
        s.autoset();
        break;
    case A::saveCsv:
        s.saveTraceToCsv();
        break;
    case A::savePng:
        s.saveChartImage(chartImage());
        break;
    case A::help:
        s.showDeviceInfoDialog();
        break;
    case A::back:
        s.closeTopmost();
        break;
    case A::expand:
        s.toggleExpanded();
        break;
    case A::triggerSource:
        s.setTriggerChannel(now.triggerChannel == 1 ? 2 : 1);
        break;
    case A::triggerEdge:
        s.setTriggerEdge(!now.isRisingEdge);
        break;
    case A::channels:
        s.cycleChannelSelection();
        break;
    case A::math:
        s.onMathModePressed();
        break;
    case A::advanced:
        s.toggleAdvancedMode();
        break;
    case A::piano:
        s.requestPianoMode();
        break;
    case A::frequencyResponse:
        s.requestFrequencyResponse();
        break;
    case A::referenceMenu:
        // From the keyboard the menu opens over the middle of the chart.
        showReferenceMenu(gestureArea_, gestureArea_->rect().center());
        break;
    case A::userManual:
        s.launchUserManual();
        break;
    }
    announce(action);
}

void ScopeScreen::announce(ScopeAction action) {
    const ScopeState& s = state_->state();
    const auto scale = [](int index) {
        const std::string_view label = voltsPerDivLabels[static_cast<std::size_t>(index)];
        return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
    };
    using A = ScopeAction;
    QString said;
    switch (action) {
    case A::timebaseLonger:
    case A::timebaseShorter:
        said = tr("Time base: %1/div").arg(timebaseLabel(s.timebaseIndex));
        break;
    case A::ch1ScaleFiner:
    case A::ch1ScaleCoarser:
        said = tr("CH1: %1").arg(scale(s.ch1ScaleIndex));
        break;
    case A::ch2ScaleFiner:
    case A::ch2ScaleCoarser:
        said = tr("CH2: %1").arg(scale(s.ch2ScaleIndex));
        break;
    case A::triggerLevelUp:
    case A::triggerLevelDown:
        said = tr("Trigger level: %1").arg(formatVolts(s.triggerLevel));
        break;
    case A::triggerLater:
    case A::triggerEarlier:
        said = tr("Trigger point: %1 % of the window")
                   .arg(std::lround(s.triggerPosition / DisplayGeometry::windowPositions * 100));
        break;
    case A::offsetUp:
    case A::offsetDown: {
        const GestureMode target = state_->offsetTarget();
        const double offset = target == GestureMode::offsetCh2    ? s.ch2Offset
                              : target == GestureMode::offsetMath ? s.mathOffset
                                                                  : s.ch1Offset;
        said = (target == GestureMode::offsetCh2    ? tr("CH2 offset: %1 div")
                : target == GestureMode::offsetMath ? tr("Math offset: %1 div")
                                                    : tr("CH1 offset: %1 div"))
                   .arg(formatFixed(offset, 2));
        break;
    }
    default:
        return; // the other commands change what a control shows, and it says so
    }
    a11y::notify(this, said);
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

std::vector<ShortcutRow> ScopeScreen::keyRows() const {
    std::vector<ShortcutRow> rows = actions_->keyRows();
    // The saves handed in follow the table's own saves.
    const QString after = actions_->command(ScopeAction::savePng)->keyText();
    auto at = std::find_if(rows.begin(), rows.end(),
                           [&](const ShortcutRow& row) { return row.keys == after; });
    std::vector<ShortcutRow> saves;
    for (const QAction* action : saveActions_)
        if (!action->shortcut().isEmpty())
            saves.push_back(
                {action->shortcut().toString(QKeySequence::PortableText), action->text()});
    rows.insert(at == rows.end() ? at : at + 1, saves.begin(), saves.end());
    return rows;
}

void ScopeScreen::refreshSaveEntries() {
    const bool held = holdsFrame(state_->state());
    for (QAction* action : saveActions_)
        action->setEnabled(held || !action->property("needsHeldFrame").toBool());
}

void ScopeScreen::addSaveEntries(QMenu* menu) {
    if (saveActions_.empty())
        return;
    menu->addSeparator();
    // The CSV as the run button saves it, beside the other formats.
    const ScopeCommand* command = actions_->command(ScopeAction::saveCsv);
    QAction* csv = menu->addAction(command->text());
    csv->setShortcut(command->shortcut()); // shown; it acts only while the menu has the keys
    csv->setShortcutContext(Qt::WidgetShortcut);
    csv->setEnabled(holdsFrame(state_->state()));
    connect(csv, &QAction::triggered, this, [this] { run(ScopeAction::saveCsv); });
    for (QAction* action : saveActions_) {
        if (action->property("separatorBefore").toBool())
            menu->addSeparator();
        menu->addAction(action);
    }
}

void ScopeScreen::showReferenceMenu(QWidget* source, QPoint position) {
    const ScopeState& s = state_->state();
    ReferenceTraces* references = parts_.references;
    if (!s.showsChart() || !s.isTimeDisplay())
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    style::darkMenu(menu, Qt::white);
    menu->setStyleSheet(menu->styleSheet() +
                        QStringLiteral("QMenu::item:disabled { color: #777; }"));
    const auto commandEntry = [this, menu](ScopeAction id) {
        const ScopeCommand* command = actions_->command(id);
        QAction* entry = menu->addAction(command->text());
        entry->setShortcut(command->shortcut()); // shown; the screen's key acts
        entry->setShortcutContext(Qt::WidgetShortcut);
        connect(entry, &QAction::triggered, this, [this, id] { run(id); });
        return entry;
    };
    commandEntry(ScopeAction::autoset)->setEnabled(!state_->isAutosetting());
    commandEntry(ScopeAction::frequencyResponse);
    if (references)
        menu->addSeparator();
    std::map<QString, QMenu*> submenus;
    const auto entries = references ? references->menu() : std::vector<ReferenceMenuEntry>{};
    for (const ReferenceMenuEntry& entry : entries) {
        QMenu* into = menu;
        if (!entry.submenu.isEmpty()) {
            QMenu*& submenu = submenus[entry.submenu];
            if (!submenu)
                submenu = menu->addMenu(entry.submenu);
            into = submenu;
        }
        if (entry.separatorBefore)
            into->addSeparator();
        QAction* action = into->addAction(entry.text);
        action->setEnabled(entry.enabled);
        connect(action, &QAction::triggered, references,
                [references, command = entry.command] { references->run(command); });
    }
    addSaveEntries(menu);
    menu->popup(source->mapToGlobal(position));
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
    refreshSaveEntries();
    if (!s.showsChart()) {
        refreshDcViews();
        return;
    }
    chart_->frameChanged();
    readout_->setInputs(s, chart_->style());
    if (measurement_->isVisible()) {
        measurement_->setFrame(s.ch1Trace, s.ch2Trace, timebaseLabel(s.shownTimebaseIndex()),
                               frameCycles(s));
        measurement_->setStale(s.noDataSeconds.has_value());
    }
}

void ScopeScreen::rebuild() {
    const ScopeState& s = state_->state();
    const ChartStyle style = ChartStyle::fromSettings();
    chart_->setStyle(style);
    chart_->controlsChanged();
    actions_->setShowsChart(s.showsChart());
    refreshSaveEntries();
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
    if (!dcViews_)
        return;
    dcViews_->setGeometry(gestureArea_->rect());
    const bool leaves = s.showsChart() && !dcViews_->isHidden();
    const QWidget* focus = QApplication::focusWidget();
    const bool focusInViews = focus && dcViews_->isAncestorOf(focus);
    dcViews_->setVisible(!s.showsChart());
    // Back on the chart from a DC view (which puts the focus on its own first control), the focus
    // goes to the first button, not nowhere.
    if (leaves && (focusInViews || !QApplication::focusWidget()))
        a11y::focusFirstControl(this);
}

void ScopeScreen::rebuildGenerator() {
    const ScopeState& s = state_->state();
    const bool opens = s.isGeneratorVisible && generatorStrip_->isHidden();
    const bool closes = !s.isGeneratorVisible && !generatorStrip_->isHidden();
    const QWidget* focus = QApplication::focusWidget();
    const bool focusInPanel = focus && generatorStrip_->isAncestorOf(focus);
    generatorStrip_->setVisible(s.isGeneratorVisible);
    if (s.isGeneratorVisible && !generator_ && parts_.generatorPanel) {
        generator_ = parts_.generatorPanel(nullptr);
        generatorStrip_->setWidget(generator_);
    }
    // The panel opens to be used: the focus goes to its first control, and, as it closes, from
    // there back to the screen's first button, not nowhere.
    if (opens && generator_ && isVisible())
        a11y::focusFirstControl(generator_);
    else if (closes && focusInPanel)
        a11y::focusFirstControl(this);
}

void ScopeScreen::connectControls() {
    ScopeScreenState* s = state_;
    using M = MeasurementOverlay;
    connect(measurement_, &M::cursorT1Changed, s, &ScopeScreenState::setCursorT1);
    connect(measurement_, &M::cursorT2Changed, s, &ScopeScreenState::setCursorT2);
    connect(measurement_, &M::cursorV1Changed, s, &ScopeScreenState::setCursorV1);
    connect(measurement_, &M::cursorV2Changed, s, &ScopeScreenState::setCursorV2);
    connect(measurement_, &M::measureTypeChanged, s, &ScopeScreenState::setMeasureType);
}

void ScopeScreen::rebuildControlBar() {
    const ScopeState& s = state_->state();
    const QColor grey = ScopeControlBar::grey;
    ControlBarInputs in;
    in.isExpanded = s.controlsExpanded;
    in.triggerChannel = s.triggerChannel;
    in.isRisingEdge = s.isRisingEdge;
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
    in.channelLabel = !s.showsChannel(2)   ? QStringLiteral("CH1")
                      : !s.showsChannel(1) ? QStringLiteral("CH2")
                                           : QStringLiteral("1/2");
    in.fetchMode = s.fetchMode;
    in.isGeneratorVisible = s.isGeneratorVisible;
    in.multimeterMode = s.multimeterMode;
    in.measureMode = s.measureMode;
    in.mathMode = s.mathMode;
    in.advancedMode = s.advancedMode;
    controlBar_->setInputs(in);
}

void ScopeScreen::rebuildMeasurement() {
    const ScopeState& s = state_->state();
    const bool shown = s.measureMode != MeasureMode::off && s.showsChart() && s.isTimeDisplay();
    const bool appears = shown && !measurement_->isVisible();
    measurement_->setVisible(shown);
    if (!shown)
        return;
    MeasurementInputs in;
    in.cursorT1 = s.cursorT1;
    in.cursorT2 = s.cursorT2;
    std::tie(in.cursorV1, in.cursorV2) = state_->measuredVCursors();
    in.measureMode = s.measureMode;
    in.timePerDivLabel = timebaseLabel(s.shownTimebaseIndex());
    in.ch1VoltsPerDiv = voltsPerDivTable[static_cast<std::size_t>(s.ch1ScaleIndex)];
    in.ch2VoltsPerDiv = voltsPerDivTable[static_cast<std::size_t>(s.ch2ScaleIndex)];
    in.mathVoltsPerDiv = voltsPerDivTable[static_cast<std::size_t>(s.mathScaleIndex)];
    in.ch1Offset = s.ch1Offset;
    in.ch2Offset = s.ch2Offset;
    in.mathOffset = s.mathOffset;
    in.ch1MeasureType = s.ch1MeasureType;
    in.ch2MeasureType = s.ch2MeasureType;
    // The traces come with each frame; a hidden overlay missed the frames since it was shown.
    if (appears)
        measurement_->setFrame(s.ch1Trace, s.ch2Trace, in.timePerDivLabel, frameCycles(s));
    measurement_->setStale(s.noDataSeconds.has_value());
    measurement_->setInputs(in);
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
    zoomOverlay_->setGeometry(main);
    controlBar_->adjustSize();
    controlBar_->move(main.left() + readoutMargin, main.top() + readoutMargin);
    readout_->move(main.right() - readoutMargin - readout_->width() + 1,
                   main.top() + readoutMargin);
    // Raising a widget repaints it and what lies under it, even when the order stays as it was:
    // the floating layers are raised only when something has come over them.
    const std::array<QWidget*, 4> floating{measurement_, zoomOverlay_, controlBar_, readout_};
    std::vector<QWidget*> top;
    const QObjectList& order = children();
    for (auto it = order.rbegin(); it != order.rend() && top.size() < floating.size(); ++it)
        if (auto* widget = qobject_cast<QWidget*>(*it); widget && !widget->isWindow())
            top.insert(top.begin(), widget);
    if (!std::equal(top.begin(), top.end(), floating.begin(), floating.end()))
        for (QWidget* layer : floating)
            layer->raise();
}

void ScopeScreen::resizeEvent(QResizeEvent* event) {
    Screen::resizeEvent(event);
    layoutLayers();
}

} // namespace vesk
