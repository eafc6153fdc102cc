#include "scope/ui/measurement_overlay.h"

#include "common/ui/card_panel.h"
#include "common/ui/style_kit.h"
#include "scope/measurements.h"
#include "scope/ui/scope_chart.h"
#include "settings/app_colors.h"
#include "settings/theme_manager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

QLabel* itemLabel(const QString& text) {
    return style::label(text, {11, false, QColor(255, 255, 255, 153)});
}

QLabel* itemValue() {
    return style::label({}, {13, true, Qt::white});
}

QFrame* rule() {
    return style::rule(Qt::Vertical, QColor(255, 255, 255, 64));
}

// Black over the strip's items, so that they show at the stale traces' opacity on the panel while
// the panel itself stays as dark, and what lies under the strip does not show through. Clicks go
// through to the selectors.
class Veil : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(
            QColor(0, 0, 0, static_cast<int>(std::lround(255 * (1 - ScopeChart::staleOpacity)))));
        p.drawRoundedRect(QRectF(rect()), 18, 18);
    }
};

} // namespace

MeasurementOverlay::MeasurementOverlay(PointerGestures::Handlers chart, QWidget* parent)
    : QWidget(parent), chart_(std::move(chart)),
      gestures_(new PointerGestures(this, {.tap =
                                               [this](QPointF at) {
                                                   if (chart_.tap)
                                                       chart_.tap(at);
                                               },
                                           .panStart = [this](QPointF at) { onPanStart(at); },
                                           .panUpdate = [this](QPointF at) { onPanUpdate(at); },
                                           .panEnd =
                                               [this] {
                                                   if (drag_ == Drag::chart && chart_.panEnd)
                                                       chart_.panEnd();
                                                   drag_ = Drag::none;
                                               },
                                           .doubleTap =
                                               [this](QPointF at) {
                                                   if (chart_.doubleTap)
                                                       chart_.doubleTap(at);
                                               }})) {
    buildStrip();
}

void MeasurementOverlay::buildStrip() {
    stripArea_ = new QScrollArea(this);
    style::transparentScrollArea(stripArea_, Qt::Horizontal);
    stripArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A rounded, faintly outlined dark pill, painted: a style sheet's radius on a widget inside a
    // scroll area is not drawn.
    strip_ = new CardPanel(QColor(0, 0, 0, 222), QColor(255, 255, 255, 38), 18);
    strip_->setObjectName(QStringLiteral("statsStrip"));
    strip_->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(strip_);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(8);
    const QString delta(QChar(0x0394));
    auto item = [&](const QString& label, QLabel*& value) {
        row->addWidget(itemLabel(label));
        value = itemValue();
        row->addWidget(value);
    };
    item(delta + QStringLiteral("T:"), dt_);
    item(QStringLiteral("1/") + delta + QStringLiteral("T:"), freq_);
    row->addWidget(rule());
    item(QStringLiteral("V1:"), v1_);
    item(QStringLiteral("V2:"), v2_);
    item(delta + QStringLiteral("V:"), dv_);
    row->addWidget(rule());
    auto selector = [&](int channel, QToolButton*& button, QLabel*& value) {
        button = new QToolButton();
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, channel, button] {
            QMenu menu(this);
            const QColor color = channel == 1 ? AppColors::ch1Color() : AppColors::ch2Color();
            style::darkMenu(&menu, color);
            const MeasureType current = channel == 1 ? in_.ch1MeasureType : in_.ch2MeasureType;
            for (int value = 0; value <= static_cast<int>(lastMeasureType); ++value) {
                const MeasureType type = static_cast<MeasureType>(value);
                QAction* action = menu.addAction(statMenuText(type));
                action->setCheckable(true);
                action->setChecked(type == current);
                action->setData(value);
            }
            if (QAction* chosen = menu.exec(button->mapToGlobal(QPoint(0, 0))))
                emit measureTypeChanged(channel, measureTypeFromValue(chosen->data().toInt()));
        });
        row->addWidget(button);
        value = itemValue();
        row->addWidget(value);
    };
    selector(1, ch1Selector_, ch1Value_);
    selector(2, ch2Selector_, ch2Value_);
    strip_->adjustSize();
    stripArea_->setWidget(strip_);
    veil_ = new Veil(strip_);
    veil_->setAttribute(Qt::WA_TransparentForMouseEvents);
    veil_->hide();
}

void MeasurementOverlay::setInputs(const MeasurementInputs& inputs) {
    if (shown_ && inputs == in_)
        return;
    shown_ = true;
    in_ = inputs;
    updateStrip();
    update();
}

void MeasurementOverlay::setFrame(PointList ch1Points, PointList ch2Points, QString timePerDivLabel,
                                  FrameCycles cycles) {
    ch1Points_ = std::move(ch1Points);
    ch2Points_ = std::move(ch2Points);
    cycles_ = cycles;
    in_.timePerDivLabel = std::move(timePerDivLabel);
    updateStrip(); // the cursors did not move: no repaint of the overlay itself
}

void MeasurementOverlay::setStale(bool stale) {
    if (stale == stale_)
        return;
    stale_ = stale;
    veil_->setGeometry(strip_->rect());
    veil_->setVisible(stale);
    veil_->raise();
}

QColor MeasurementOverlay::cursorColor() const {
    return in_.measureMode == MeasureMode::ch1   ? AppColors::ch1Color()
           : in_.measureMode == MeasureMode::ch2 ? AppColors::ch2Color()
                                                 : AppColors::mathColor();
}

void MeasurementOverlay::updateStrip() {
    const double t = parseTimeStr(in_.timePerDivLabel);
    const double deltaT = std::fabs(in_.cursorT2 * t / 10 - in_.cursorT1 * t / 10);
    dt_->setText(formatTime(deltaT));
    freq_->setText(formatFreq(deltaT > 0 ? 1 / deltaT : 0));
    const double offset = in_.measureMode == MeasureMode::ch1   ? in_.ch1Offset
                          : in_.measureMode == MeasureMode::ch2 ? in_.ch2Offset
                                                                : in_.mathOffset;
    const double perDiv = in_.measureMode == MeasureMode::ch1   ? in_.ch1VoltsPerDiv
                          : in_.measureMode == MeasureMode::ch2 ? in_.ch2VoltsPerDiv
                                                                : in_.mathVoltsPerDiv;
    const double a = (in_.cursorV1 - offset) * perDiv;
    const double b = (in_.cursorV2 - offset) * perDiv;
    v1_->setText(formatVolts(a));
    v2_->setText(formatVolts(b));
    dv_->setText(formatVolts(std::fabs(b - a)));
    auto channel = [](QToolButton* selector, QLabel* value, const QString& name, MeasureType type,
                      const PointList& points, const std::optional<CycleMeasurement>& cycles,
                      StatUnits& units, const QColor& color) {
        selector->setText(name + QLatin1Char(' ') + statName(type) + QStringLiteral(": \u25BE"));
        // Read without the arrow that shows it opens a list.
        if (const QString spoken = name + QLatin1Char(' ') + statName(type);
            selector->accessibleName() != spoken)
            selector->setAccessibleName(spoken);
        value->setText(statText(type, getStats(points), cycles, &units));
        // Colours change only with the settings; restyling on every frame would cost a relayout.
        if (value->palette().color(QPalette::WindowText) != color) {
            style::applyText(selector, {12, true, color});
            style::applyText(value, {13, true, color});
        }
        // As wide as the widest text of its statistic: a value that changes from frame to frame
        // does not change the strip's width, and the centred strip's selectors stay put.
        // The label lays its text out by its bounding box, which may be wider than its advance,
        // and not every digit of every font is as wide as a '0': a few pixels to spare.
        int widest = 0;
        const QFontMetrics metrics = value->fontMetrics();
        for (const QString& text : widestStatTexts(type))
            widest = std::max(
                {widest, metrics.horizontalAdvance(text), metrics.boundingRect(text).width()});
        value->setMinimumWidth(widest + metrics.averageCharWidth() / 2);
    };
    channel(ch1Selector_, ch1Value_, QStringLiteral("CH1"), in_.ch1MeasureType, ch1Points_,
            cycles_.ch1, ch1Units_, AppColors::ch1Color());
    channel(ch2Selector_, ch2Value_, QStringLiteral("CH2"), in_.ch2MeasureType, ch2Points_,
            cycles_.ch2, ch2Units_, AppColors::ch2Color());
    strip_->adjustSize();
    veil_->setGeometry(strip_->rect());
    placeStrip();
}

QStringList MeasurementOverlay::stripTexts() const {
    return {dt_->text(),       freq_->text(),        v1_->text(),
            v2_->text(),       dv_->text(),          ch1Selector_->text(),
            ch1Value_->text(), ch2Selector_->text(), ch2Value_->text()};
}

void MeasurementOverlay::placeStrip() {
    const QSize natural = strip_->sizeHint();
    const int w = std::min(natural.width(), width() - 16);
    const int h = natural.height() + (natural.width() > w ? 6 : 0);
    stripArea_->setGeometry((width() - w) / 2, height() - h - 8, std::max(w, 0), h);
}

void MeasurementOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeStrip();
}

void MeasurementOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const DisplayGeometry d = display();
    const QColor color = cursorColor();
    const double thickness = ThemeManager::instance().cursorThickness();
    p.setPen(QPen(color, thickness));
    for (double t : {in_.cursorT1, in_.cursorT2}) {
        const double x = d.xToPx(t);
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    for (double v : {in_.cursorV1, in_.cursorV2}) {
        const double y = d.yToPx(v);
        p.drawLine(QPointF(0, y), QPointF(width(), y));
    }
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    p.drawText(QPointF(d.xToPx(in_.cursorT1) + 4, 40 + 10), QStringLiteral("T1"));
    p.drawText(QPointF(d.xToPx(in_.cursorT2) + 4, 40 + 10), QStringLiteral("T2"));
    const QFontMetrics metrics(f);
    for (const auto& [v, name] : {std::pair{in_.cursorV1, QStringLiteral("V1")},
                                  std::pair{in_.cursorV2, QStringLiteral("V2")}})
        p.drawText(QPointF(width() - 10 - metrics.horizontalAdvance(name),
                           d.yToPx(v) - 12 + metrics.ascent()),
                   name);
}

void MeasurementOverlay::onPanStart(QPointF at) {
    const QPointF start = gestures_->pressPosition();
    const DisplayGeometry d = display();
    const bool horizontal = std::fabs(at.x() - start.x()) >= std::fabs(at.y() - start.y());
    auto nearest = [](double pos, double a, double b, Drag da, Drag db) {
        const double d1 = std::fabs(pos - a);
        const double d2 = std::fabs(pos - b);
        if (std::min(d1, d2) > stripHalfWidth)
            return Drag::none;
        return d1 <= d2 ? da : db;
    };
    drag_ =
        horizontal
            ? nearest(start.x(), d.xToPx(in_.cursorT1), d.xToPx(in_.cursorT2), Drag::t1, Drag::t2)
            : nearest(start.y(), d.yToPx(in_.cursorV1), d.yToPx(in_.cursorV2), Drag::v1, Drag::v2);
    if (drag_ == Drag::none) {
        // Not a drag along a strip: the chart's gesture.
        drag_ = Drag::chart;
        if (chart_.panStart)
            chart_.panStart(at);
        return;
    }
    lastDragAt_ = start;
    onPanUpdate(at);
}

void MeasurementOverlay::onPanUpdate(QPointF at) {
    const QPointF delta = at - lastDragAt_;
    lastDragAt_ = at;
    const DisplayGeometry d = display();
    constexpr double top = DisplayGeometry::top;
    switch (drag_) {
    case Drag::t1:
        in_.cursorT1 = std::clamp(d.pxToX(d.xToPx(in_.cursorT1) + delta.x()), 0.0, d.xMax);
        emit cursorT1Changed(in_.cursorT1);
        break;
    case Drag::t2:
        in_.cursorT2 = std::clamp(d.pxToX(d.xToPx(in_.cursorT2) + delta.x()), 0.0, d.xMax);
        emit cursorT2Changed(in_.cursorT2);
        break;
    case Drag::v1:
        in_.cursorV1 = std::clamp(d.pxToY(d.yToPx(in_.cursorV1) + delta.y()), -top, top);
        emit cursorV1Changed(in_.cursorV1);
        break;
    case Drag::v2:
        in_.cursorV2 = std::clamp(d.pxToY(d.yToPx(in_.cursorV2) + delta.y()), -top, top);
        emit cursorV2Changed(in_.cursorV2);
        break;
    case Drag::chart:
        if (chart_.panUpdate)
            chart_.panUpdate(at);
        return;
    case Drag::none:
        return;
    }
    // The dragged cursor shows where it is now, whatever the state makes of it.
    updateStrip();
    update();
}

} // namespace vesk
