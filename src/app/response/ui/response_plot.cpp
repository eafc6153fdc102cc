#include "response/ui/response_plot.h"

#include "settings/app_colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

const QColor gainColor(0x42, 0xA5, 0xF5);
const QColor phaseColor(0xFF, 0xB7, 0x4D);
const QColor flagColor(0xEF, 0x53, 0x50);
const QColor textColor(0xE6, 0xE1, 0xE5);
constexpr int leftMargin = 56;
constexpr int rightMargin = 14;
constexpr int topMargin = 10;
constexpr int axisHeight = 34;
constexpr int panelGap = 26;

// A range that holds the values, widened to whole steps and to at least `span` about a whole
// step near their middle (so that a flat curve's noise does not add a step at one end).
std::pair<double, double> niceRange(double low, double high, double step, double span) {
    if (high - low < span) {
        const double middle = std::round((low + high) / 2 / step) * step;
        low = std::min(low, middle - span / 2);
        high = std::max(high, middle + span / 2);
    }
    return {std::floor(low / step) * step, std::ceil(high / step) * step};
}

QString hzLabel(double hz) {
    if (hz >= 1000)
        return QString::number(hz / 1000) + QStringLiteral("k");
    return QString::number(hz);
}

} // namespace

ResponsePlot::ResponsePlot(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ResponsePlot::setInputs(Inputs inputs) {
    inputs_ = std::move(inputs);
    update();
}

double ResponsePlot::xOf(double hz) const {
    const double a = std::log10(inputs_.fromHz), b = std::log10(inputs_.toHz);
    const double t = b > a ? (std::log10(hz) - a) / (b - a) : 0.5;
    return plotArea_.left() + t * plotArea_.width();
}

double ResponsePlot::yOf(const Panel& panel, double value) const {
    const double t = (value - panel.low) / (panel.high - panel.low);
    return panel.area.bottom() - t * panel.area.height();
}

void ResponsePlot::layoutPanels() {
    const QRectF all(leftMargin, topMargin, width() - leftMargin - rightMargin,
                     height() - topMargin - axisHeight);
    plotArea_ = all;
    const double h = (all.height() - panelGap) / 2;
    gain_.area = QRectF(all.left(), all.top(), all.width(), h * 1.0);
    phase_.area = QRectF(all.left(), all.top() + h + panelGap, all.width(), h);
    double gLow = 0, gHigh = 0, pLow = 0, pHigh = 0;
    bool any = false;
    for (const auto* curve : {&inputs_.points, &inputs_.previous})
        for (const ResponsePoint& q : *curve) {
            if (!std::isfinite(q.gainDb) || !std::isfinite(q.phaseDeg))
                continue;
            if (!any) {
                gLow = gHigh = q.gainDb;
                pLow = pHigh = q.phaseDeg;
                any = true;
            }
            gLow = std::min(gLow, q.gainDb - q.gainSdDb);
            gHigh = std::max(gHigh, q.gainDb + q.gainSdDb);
            pLow = std::min(pLow, q.phaseDeg - q.phaseSdDeg);
            pHigh = std::max(pHigh, q.phaseDeg + q.phaseSdDeg);
        }
    if (!any) {
        gLow = -40, gHigh = 10, pLow = -180, pHigh = 180;
    }
    std::tie(gain_.low, gain_.high) = niceRange(gLow, gHigh, 10, 20);
    std::tie(phase_.low, phase_.high) = niceRange(pLow, pHigh, 45, 90);
}

void ResponsePlot::drawPanel(QPainter& p, const Panel& panel, bool gain) const {
    const QColor grid = AppColors::gridColor();
    p.setPen(QPen(AppColors::borderColor(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(panel.area);
    // Value lines at whole steps, about five of them.
    const double span = panel.high - panel.low;
    const double step = gain ? (span > 60 ? 20 : span > 30 ? 10 : 5) : (span > 270 ? 90 : 45);
    QFont small = font();
    small.setPixelSize(11);
    p.setFont(small);
    for (double v = std::ceil(panel.low / step) * step; v <= panel.high + 1e-9; v += step) {
        const double y = yOf(panel, v);
        p.setPen(QPen(grid, 1, Qt::DotLine));
        p.drawLine(QPointF(panel.area.left(), y), QPointF(panel.area.right(), y));
        p.setPen(textColor);
        p.drawText(QRectF(0, y - 8, leftMargin - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v));
    }
    // Decades and their 2 and 5.
    for (double decade = std::pow(10, std::floor(std::log10(inputs_.fromHz)));
         decade <= inputs_.toHz; decade *= 10)
        for (const double m : {1.0, 2.0, 5.0}) {
            const double hz = decade * m;
            if (hz < inputs_.fromHz || hz > inputs_.toHz)
                continue;
            const double x = xOf(hz);
            p.setPen(QPen(grid, 1, m == 1 ? Qt::SolidLine : Qt::DotLine));
            p.drawLine(QPointF(x, panel.area.top()), QPointF(x, panel.area.bottom()));
        }
    p.setPen(textColor);
    p.drawText(panel.area.adjusted(6, 2, -6, 0), Qt::AlignLeft | Qt::AlignTop,
               gain ? tr("Gain (dB)") : tr("Phase (°)"));

    const QColor color = gain ? gainColor : phaseColor;
    const auto valueOf = [gain](const ResponsePoint& q) { return gain ? q.gainDb : q.phaseDeg; };
    const auto sdOf = [gain](const ResponsePoint& q) { return gain ? q.gainSdDb : q.phaseSdDeg; };
    p.save();
    p.setClipRect(panel.area);
    p.setRenderHint(QPainter::Antialiasing);
    const auto curve = [&](const std::vector<ResponsePoint>& points, QColor c, qreal width) {
        QPainterPath path;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QPointF at(xOf(points[i].frequencyHz), yOf(panel, valueOf(points[i])));
            if (i == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        p.setPen(QPen(c, width));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    QColor dim = color;
    dim.setAlphaF(0.35f);
    curve(inputs_.previous, dim, 1.5);
    curve(inputs_.points, color, 2);
    for (const ResponsePoint& q : inputs_.points) {
        const double x = xOf(q.frequencyHz);
        const double y = yOf(panel, valueOf(q));
        const double sd = sdOf(q);
        p.setPen(QPen(color.lighter(130), 1));
        if (sd > 0) {
            const double top = yOf(panel, valueOf(q) + sd), bottom = yOf(panel, valueOf(q) - sd);
            p.drawLine(QPointF(x, top), QPointF(x, bottom));
            p.drawLine(QPointF(x - 3, top), QPointF(x + 3, top));
            p.drawLine(QPointF(x - 3, bottom), QPointF(x + 3, bottom));
        }
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(x, y), 2.5, 2.5);
        if (q.flags.any()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(flagColor, 1.5));
            p.drawEllipse(QPointF(x, y), 6, 6);
        }
    }
    p.restore();
}

void ResponsePlot::drawFrequencyAxis(QPainter& p) const {
    QFont small = font();
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(textColor);
    const double y = phase_.area.bottom() + 4;
    for (double decade = std::pow(10, std::floor(std::log10(inputs_.fromHz)));
         decade <= inputs_.toHz; decade *= 10)
        for (const double m : {1.0, 2.0, 5.0}) {
            const double hz = decade * m;
            if (hz < inputs_.fromHz * 0.999 || hz > inputs_.toHz * 1.001)
                continue;
            p.drawText(QRectF(xOf(hz) - 24, y, 48, 14), Qt::AlignHCenter | Qt::AlignTop,
                       hzLabel(hz));
        }
    p.drawText(QRectF(plotArea_.left(), y + 14, plotArea_.width(), 16),
               Qt::AlignHCenter | Qt::AlignTop, tr("Frequency (Hz)"));
}

void ResponsePlot::paintEvent(QPaintEvent*) {
    layoutPanels();
    QPainter p(this);
    p.fillRect(rect(), AppColors::backgroundColor());
    drawPanel(p, gain_, true);
    drawPanel(p, phase_, false);
    drawFrequencyAxis(p);
    if (inputs_.cursor && *inputs_.cursor < static_cast<int>(inputs_.points.size())) {
        const ResponsePoint& q = inputs_.points[static_cast<std::size_t>(*inputs_.cursor)];
        const double x = xOf(q.frequencyHz);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 0xB0), 1, Qt::DashLine));
        for (const Panel* panel : {&gain_, &phase_})
            p.drawLine(QPointF(x, panel->area.top()), QPointF(x, panel->area.bottom()));
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(x, yOf(gain_, q.gainDb)), 4.5, 4.5);
        p.drawEllipse(QPointF(x, yOf(phase_, q.phaseDeg)), 4.5, 4.5);
    }
}

void ResponsePlot::pointAt(double x) {
    if (inputs_.points.empty() || !onPointed)
        return;
    int best = 0;
    double distance = std::abs(xOf(inputs_.points[0].frequencyHz) - x);
    for (std::size_t i = 1; i < inputs_.points.size(); ++i) {
        const double d = std::abs(xOf(inputs_.points[i].frequencyHz) - x);
        if (d < distance) {
            distance = d;
            best = static_cast<int>(i);
        }
    }
    onPointed(best);
}

void ResponsePlot::mouseMoveEvent(QMouseEvent* event) {
    if (plotArea_.adjusted(-8, 0, 8, 0).contains(event->position()))
        pointAt(event->position().x());
}

void ResponsePlot::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    pointAt(event->position().x());
}

} // namespace vesk
