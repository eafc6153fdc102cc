#include "scope/ui/scope_chart.h"

#include "common/ui/accessibility.h"

#include "scope/measurements.h"
#include "scope/raster/curve_raster.h"
#include "scope/scope_display.h"
#include "scope/trace_processing.h"
#include "settings/theme_manager.h"

#include <QBackingStore>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesk {

ChartStyle ChartStyle::fromSettings() {
    const auto& t = ThemeManager::instance();
    return {t.backgroundColor(), t.gridColor(),      t.borderColor(),
            t.ch1Color(),        t.ch2Color(),       t.triggerColor(),
            t.mathColor(),       t.traceThickness(), t.persistenceEnabled()};
}

namespace {

// Consecutive points as separate segments: the raster engine strokes one long polyline several
// times slower than its pieces.
void segmentsOf(const std::vector<QPointF>& pts, std::vector<QLineF>& out) {
    out.clear();
    for (std::size_t i = 1; i < pts.size(); ++i)
        out.emplace_back(pts[i - 1], pts[i]);
}

} // namespace

ScopeChart::ScopeChart(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents); // gestures belong to the screen
    // The traces are for the eye; a screen reader reads the chart's banner when the device is
    // quiet, as its text.
    a11y::markReading(this, tr("Oscilloscope chart"));
}

void ScopeChart::setState(const ScopeState* state) {
    state_ = state;
    update();
}

void ScopeChart::setReferences(const ReferenceSlots* references) {
    references_ = references;
    update();
}

void ScopeChart::setStyle(const ChartStyle& style) {
    if (style == style_)
        return;
    style_ = style;
    update();
}

QRectF ScopeChart::plotRect() const {
    QRectF r = QRectF(rect());
    if (state_ && state_->advancedMode == AdvancedMode::fft)
        r.setBottom(r.bottom() - spectrumLabelHeight);
    return r;
}

DisplayGeometry ScopeChart::geometry() const {
    const bool xy = state_ && state_->advancedMode == AdvancedMode::xy;
    return xy ? DisplayGeometry::xy(plotRect()) : DisplayGeometry::time(plotRect());
}

void ScopeChart::paintGrid(QPainter& p) {
    const bool xy = state_ && state_->advancedMode == AdvancedMode::xy;
    const DisplayGeometry m = geometry();
    // Lines and the border as filled pixel rectangles: a stroked line's ends and corners come out
    // a pixel different with the painter's offset, and the window and the background image must
    // show the same pixels.
    const QRectF plot = m.rect;
    const double xStep = xy ? 1.0 : DisplayGeometry::columnWidth;
    for (double x = std::ceil(m.xMin / xStep) * xStep; x <= m.xMax + 1e-9; x += xStep)
        p.fillRect(QRectF(std::round(m.xToPx(x)), plot.top(), 1, plot.height()), style_.grid);
    for (int y = -3; y <= 3; ++y)
        p.fillRect(QRectF(plot.left(), std::round(m.yToPx(y)), plot.width(), 1), style_.grid);
    p.fillRect(QRectF(plot.left(), plot.top(), plot.width(), 1), style_.border);
    p.fillRect(QRectF(plot.left(), plot.bottom() - 1, plot.width(), 1), style_.border);
    p.fillRect(QRectF(plot.left(), plot.top(), 1, plot.height()), style_.border);
    p.fillRect(QRectF(plot.right() - 1, plot.top(), 1, plot.height()), style_.border);
}

void ScopeChart::paintPlainGround(QPainter& p) {
    p.fillRect(rect(), style_.background);
    paintGrid(p);
}

ChartFrame ScopeChart::chartFrame(qreal dpr) const {
    ChartFrame frame;
    frame.geometry = geometry();
    frame.background = {.size = size(),
                        .dpr = dpr,
                        .display = state_ ? state_->advancedMode : AdvancedMode::off,
                        .background = style_.background,
                        .grid = style_.grid,
                        .border = style_.border};
    if (!state_)
        return frame;
    const ScopeState& s = *state_;
    const std::array<int, 2> scales{s.ch1ScaleIndex, s.ch2ScaleIndex};
    const std::array<double, 2> offsets{s.ch1Offset, s.ch2Offset};
    const std::array<QColor, 2> colors{style_.ch1, style_.ch2};
    if (s.isTimeDisplay() && showsReferences())
        // A reference is placed by its own times and volts: it moves with the time base the
        // shown trace was taken with, and with the scales and offsets of its channel.
        frame.references = ReferenceInputs{.referenceSlots = references_,
                                           .serial = references_->serial,
                                           .timebase = s.shownTimebaseIndex(),
                                           .scales = scales,
                                           .offsets = offsets,
                                           .colors = colors,
                                           .thickness = style_.traceThickness};
    if (s.isTimeDisplay() && style_.persistenceEnabled &&
        (!s.ch1PersistenceHistory.empty() || !s.ch2PersistenceHistory.empty()))
        frame.persistence =
            PersistenceInputs{.history = {&s.ch1PersistenceHistory, &s.ch2PersistenceHistory},
                              .serial = s.persistenceSerial,
                              .scales = scales,
                              .offsets = offsets,
                              .colors = colors,
                              .thickness = style_.traceThickness};
    if (s.advancedMode == AdvancedMode::fft)
        frame.spectrum = SpectrumInputs{.spectra = {s.ch1Spectrum, s.ch2Spectrum},
                                        .colors = colors,
                                        .thickness = style_.traceThickness};
    return frame;
}

LayerPainters ScopeChart::layerPainters(const ChartFrame& frame) {
    return {[this](QPainter& p) { paintGrid(p); },
            [this, &frame](QImage& image) {
                return drawReferences(image, frame.geometry, frame.background.dpr);
            }};
}

void ScopeChart::drawReferenceLines(QPainter& p, const DisplayGeometry& m) {
    const ScopeState& s = *state_;
    p.setRenderHint(QPainter::Antialiasing, false);
    auto line = [&](double y, QColor color, double opacity, double width, qreal dash, qreal gap) {
        color.setAlphaF(static_cast<float>(opacity));
        QPen pen(color, width);
        pen.setDashPattern({dash / width, gap / width});
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        const double py = m.yToPx(y);
        p.drawLine(QPointF(m.rect.left(), py), QPointF(m.rect.right(), py));
    };
    if (s.triggerLineVisible) {
        const int source = s.triggerSource();
        line(voltsToDivisions(s.triggerLevel, s.scaleIndex(source), s.offset(source)),
             style_.trigger, 0.8, 2, 5, 5);
    }
    if (s.showsChannel(1))
        line(s.ch1Offset, style_.ch1, 0.5, 1, 2, 4);
    if (s.showsChannel(2))
        line(s.ch2Offset, style_.ch2, 0.5, 1, 2, 4);
    if (s.hasMath())
        line(s.mathOffset, style_.math, 0.5, 1, 2, 4);
}

void ScopeChart::drawLive(QPainter& p, const DisplayGeometry& m,
                          const std::optional<PixelTarget>& target, const QPainterPath& covered) {
    const ScopeState& s = *state_;
    p.setRenderHint(QPainter::Antialiasing);
    std::vector<QPointF> pts;
    // The time display's traces never go back in x: they are laid on the target's pixels by the
    // chart's own rasteriser when it can reach them, several times faster than Qt's stroke.
    std::optional<PixelTarget> direct = target;
    if (direct)
        direct->clipTo(m.rect);
    auto polyline = [&](const QColor& color) {
        if (direct && direct->strokeRisingPolyline(pts, color, p.opacity(), style_.traceThickness))
            return;
        segmentsOf(pts, segments_);
        p.setPen(segmentPen(color, style_.traceThickness));
        if (!segments_.empty())
            p.drawLines(segments_.data(), static_cast<int>(segments_.size()));
    };

    if (s.advancedMode == AdvancedMode::off) {
        auto trace = [&](const PointList& list, int channel, const QColor& color) {
            pts.clear();
            const int scale = s.scaleIndex(channel);
            const double offset = s.offset(channel);
            for (const QPointF& v : list)
                pts.push_back(m.toPx(v.x(), voltsToDivisions(v.y(), scale, offset)));
            polyline(color);
            if (s.triggerChannel == channel && s.triggerIndexInWindow >= 0) {
                for (const QPointF& v : list) {
                    if (v.x() != s.triggerIndexInWindow)
                        continue;
                    p.setPen(QPen(Qt::white, 2));
                    p.setBrush(color);
                    p.drawEllipse(m.toPx(v.x(), voltsToDivisions(v.y(), scale, offset)), 4, 4);
                    break;
                }
            }
        };
        const bool showCh1 = s.showsChannel(1);
        const bool showCh2 = s.showsChannel(2);
        if (showCh1)
            trace(s.ch1Trace, 1, style_.ch1);
        if (showCh2)
            trace(s.ch2Trace, 2, style_.ch2);
        p.save();
        if (!covered.isEmpty()) {
            QPainterPath open;
            open.addRect(m.rect);
            p.setClipPath(open.subtracted(covered), Qt::IntersectClip);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(Qt::red));
        auto marks = [&](const PointList& list) {
            for (const QPointF& v : list)
                p.drawEllipse(m.toPx(v.x(), v.y()), 3, 3);
        };
        if (showCh1)
            marks(s.ch1ClipMarks);
        if (showCh2)
            marks(s.ch2ClipMarks);
        p.restore();
        if (s.hasMath()) {
            pts.clear();
            for (const QPointF& v : mathTrace(s))
                pts.push_back(m.toPx(v.x(), v.y()));
            polyline(style_.math);
        }
    } else if (s.advancedMode == AdvancedMode::xy) {
        pts.clear();
        const std::size_t n = std::min(s.ch1Trace.size(), s.ch2Trace.size());
        for (std::size_t i = 0; i < n; ++i)
            pts.push_back(
                m.toPx(voltsToDivisions(s.ch1Trace[i].y(), s.ch1ScaleIndex, s.ch1Offset),
                       voltsToDivisions(s.ch2Trace[i].y(), s.ch2ScaleIndex, s.ch2Offset)));
        polyline(style_.math);
    } else {
        // Areas and lines are already in the spectrum's base image, unless a line went back in x.
        auto spectrum = [&](const PointList& list, const QColor& color, bool drawn) {
            if (list.size() < 2 || drawn)
                return;
            pts.clear();
            for (const QPointF& v : list)
                pts.push_back(m.toPx(v.x(), v.y()));
            // The line at 80 % over the ground, mixed in advance: a translucent pen is stroked as
            // a filled outline, several times slower, and looks the same to a pixel's worth.
            const QColor& ground = style_.background;
            const auto mix = [](int line, int under) {
                return static_cast<int>(std::lround(0.8 * line + 0.2 * under));
            };
            polyline(QColor(mix(color.red(), ground.red()), mix(color.green(), ground.green()),
                            mix(color.blue(), ground.blue())));
        };
        spectrum(s.ch1Spectrum, style_.ch1, layers_.spectrumLines()[0]);
        spectrum(s.ch2Spectrum, style_.ch2, layers_.spectrumLines()[1]);
    }
}

void ScopeChart::drawSpectrumLabels(QPainter& p, const QRectF& plot) {
    QFont f = font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 178));
    for (int line = 0; line <= 10; ++line) {
        const double x = line * DisplayGeometry::columnWidth;
        const auto text = spectrumAxisLabel(x, state_->shownTimebaseIndex());
        if (!text)
            continue;
        const double px = DisplayGeometry::time(plot).xToPx(x);
        const QRectF box(px - 40, plot.bottom() + 4, 80, spectrumLabelHeight - 4);
        const Qt::Alignment align = line == 0    ? Qt::AlignLeft
                                    : line == 10 ? Qt::AlignRight
                                                 : Qt::AlignHCenter;
        QRectF placed = box;
        if (line == 0)
            placed.moveLeft(px);
        else if (line == 10)
            placed.moveRight(px);
        p.drawText(placed, align | Qt::AlignTop, *text);
    }
}

void ScopeChart::paint(QPainter& p, const QPainterPath& covered) {
    const ChartFrame frame = chartFrame(p.device()->devicePixelRatioF());
    const LayerPainters painters = layerPainters(frame);
    const auto direct = PixelTarget::of(p, rect());
    // An opaque ground with nothing cached on it is painted straight on the window: the same
    // pixels as the background image, which is then not kept at all (4 MB at 1280x800, the
    // largest part of the memory the program would otherwise hold for the plain display).
    const bool plain = !frame.spectrum && !frame.persistence && !frame.references;
    const bool plainGround = plain && style_.background.alpha() == 255;
    if (plainGround && !(direct && layPlainGround(frame, *direct)))
        paintPlainGround(p);
    else if (!plainGround && (!direct || !layers_.lay(frame, painters, *direct)))
        p.drawImage(0, 0, layers_.base(frame, painters));
    if (painting_) {
        // Remembered for the next paint on the window: what is over the ground there now.
        onScreen_.reset();
        if (plainGround && direct && state_) {
            OnScreen shown{direct->image().constBits(),
                           direct->image().size(),
                           direct->transform(),
                           frame.background,
                           {},
                           overChart()};
            // In the ground's pixels, a pixel to spare around each (the target is only scaled
            // and shifted, the ground's corner at the painter's origin).
            const qreal scale = direct->transform().m11();
            for (const QRectF& piece : drawnPieces())
                shown.pieces.emplace_back(
                    QPoint(static_cast<int>(std::floor(piece.left() * scale)) - 1,
                           static_cast<int>(std::floor(piece.top() * scale)) - 1),
                    QPoint(static_cast<int>(std::ceil(piece.right() * scale)),
                           static_cast<int>(std::ceil(piece.bottom() * scale))));
            onScreen_ = std::move(shown);
        }
    }
    if (!state_)
        return;
    const DisplayGeometry& m = frame.geometry;
    const bool timeDisplay = state_->isTimeDisplay();
    p.save();
    p.setClipRect(m.rect);
    // While the device sends nothing, the last trace stays but is dimmed: it is not live.
    if (state_->noDataSeconds)
        p.setOpacity(staleOpacity);
    drawLive(p, m, direct, covered);
    p.setOpacity(1.0);
    if (timeDisplay)
        drawReferenceLines(p, m);
    if (frame.references)
        drawReferenceLabels(p, m);
    p.restore();
    if (state_->advancedMode == AdvancedMode::fft)
        drawSpectrumLabels(p, m.rect);
    if (state_->noDataSeconds)
        drawNoDataBanner(p, m.rect);
}

QString ScopeChart::noDataText() const {
    if (!state_ || !state_->noDataSeconds)
        return {};
    if (state_->noDataReason.isEmpty())
        return tr("No data from the device for %1 s").arg(*state_->noDataSeconds);
    return tr("No data from the device for %1 s \u2014 %2")
        .arg(QString::number(*state_->noDataSeconds), state_->noDataReason);
}

void ScopeChart::drawNoDataBanner(QPainter& p, const QRectF& plot) {
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    const QString text = noDataText();
    const QFontMetrics metrics(f);
    const QSizeF box(metrics.horizontalAdvance(text) + 24, metrics.height() + 12);
    const QRectF banner(plot.center().x() - box.width() / 2, plot.top() + 48, box.width(),
                        box.height());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 190));
    p.drawRoundedRect(banner, 6, 6);
    p.setPen(QColor(0xFF, 0xB7, 0x4D));
    p.drawText(banner, Qt::AlignCenter, text);
}

void ScopeChart::setCoveredBy(std::vector<Cover> covers) {
    coveredBy_ = std::move(covers);
    update();
}

namespace {

// The part of a widget that its ancestors leave on screen (the collapsing row of the control bar
// cuts its buttons off), in the widget's own coordinates.
QRect shownPart(const QWidget& widget) {
    QRect shown = widget.rect();
    QPoint origin; // the widget's origin in the coordinates of the ancestor reached
    for (const QWidget* w = &widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        origin += w->pos();
        shown &= w->parentWidget()->rect().translated(-origin);
    }
    return shown;
}

} // namespace

QPainterPath ScopeChart::coveredOnScreen(QPainter& p) const {
    QPainterPath covered;
    const ScopeState* s = state_;
    if (!s || !s->isTimeDisplay() ||
        !((s->showsChannel(1) && !s->ch1ClipMarks.empty()) ||
          (s->showsChannel(2) && !s->ch2ClipMarks.empty())))
        return covered;
    // Painting for the screen goes to the window's backing store; a picture of the chart
    // (QWidget::render, grab) goes to a device of its own.
    QBackingStore* screen = backingStore();
    if (!screen || !p.paintEngine() || p.paintEngine()->paintDevice() != screen->paintDevice())
        return covered;
    for (const CoverShape& cover : coverShapes()) {
        QPainterPath hides;
        hides.addRect(cover.shown);
        if (cover.shape)
            hides = hides.intersected(*cover.shape);
        covered = covered.united(hides);
    }
    return covered;
}

std::vector<ScopeChart::CoverShape> ScopeChart::coverShapes() const {
    std::vector<CoverShape> shapes;
    for (const Cover& cover : coveredBy_) {
        const QWidget* widget = cover.widget;
        if (!widget || !widget->isVisible())
            continue;
        const QRect shown = shownPart(*widget);
        if (shown.isEmpty())
            continue;
        const QPointF origin = mapFromGlobal(widget->mapToGlobal(QPointF(0, 0)));
        shapes.push_back(
            {QRectF(shown).translated(origin),
             cover.shape ? std::optional(cover.shape().translated(origin)) : std::nullopt});
    }
    return shapes;
}

void ScopeChart::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    QBackingStore* screen = backingStore();
    if (screen && p.paintEngine() && p.paintEngine()->paintDevice() == screen->paintDevice())
        painting_ = event->region();
    paint(p, coveredOnScreen(p));
    painting_.reset();
    requested_ = QRegion();
}

} // namespace vesk
