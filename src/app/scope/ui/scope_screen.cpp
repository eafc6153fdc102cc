#include "scope/ui/scope_screen.h"

#include "scope/scope_screen_state.h"
#include "scope/ui/scale_readout.h"
#include "scope/ui/scope_chart.h"
#include "settings/app_colors.h"
#include "settings/theme_manager.h"

#include <QResizeEvent>

namespace vesk {

ScopeScreen::ScopeScreen(const QString& ipAddress, QWidget* parent)
    : Screen(parent), state_(new ScopeScreenState(ipAddress, this)),
      gestureArea_(new QWidget(this)), chart_(new ScopeChart(gestureArea_)),
      zoomOverlay_(new ZoomOverlay(this)), readout_(new ScaleReadout(this)) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, AppColors::backgroundColor());
    setPalette(p);
    chart_->setState(&state_->state());

    connect(state_, &ScopeScreenState::changed, this, &ScopeScreen::rebuild);
    auto& theme = ThemeManager::instance();
    settingsSubscription_ = subscribeAll({&theme.ch1ColorNotifier, &theme.ch2ColorNotifier,
                                          &theme.persistenceNotifier, &theme.mathColorNotifier},
                                         [this] { rebuild(); });
    rebuild();
    state_->open();
}

ScopeScreen::~ScopeScreen() {
    state_->close();
}

void ScopeScreen::dispose() {
    settingsSubscription_.reset();
    state_->close();
}

void ScopeScreen::rebuild() {
    const ScopeState& s = state_->state();
    const ChartStyle style = ChartStyle::fromSettings();
    chart_->setStyle(style);
    chart_->update();
    readout_->setVisible(s.multimeterMode == 0);
    readout_->setInputs(s, style);
    zoomOverlay_->setVisible(s.scaleMode != ScaleMode::off && s.multimeterMode == 0);
    zoomOverlay_->setSpectrum(s.advancedMode == AdvancedMode::fft);
    layoutLayers();
}

void ScopeScreen::layoutLayers() {
    const ScopeState& s = state_->state();
    QRect main = rect();
    if (s.isGeneratorVisible)
        main.setBottom(main.bottom() - generatorStripHeight);
    gestureArea_->setGeometry(main);
    chart_->setGeometry(gestureArea_->rect());
    zoomOverlay_->setGeometry(main);
    zoomOverlay_->raise();
    readout_->move(main.right() - readoutMargin - readout_->width() + 1,
                   main.top() + readoutMargin);
    readout_->raise();
}

void ScopeScreen::resizeEvent(QResizeEvent* event) {
    Screen::resizeEvent(event);
    layoutLayers();
}

} // namespace vesk
