#include "scope/ui/scope_chart.h"

#include "scope/measurements.h"
#include "scope/raster/curve_raster.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

// The reference traces R1 and R2 on the chart: their curves on the layer under the live traces,
// and their labels over everything.

namespace vesk {

namespace {

// A reference's colour: its channel's, a third of the way to the ground, so that it reads
// as the same channel but never as a live trace.
QColor mutedColor(const QColor& color, const QColor& ground) {
    const auto mix = [](int line, int under) {
        return static_cast<int>(std::lround(0.65 * line + 0.35 * under));
    };
    return QColor(mix(color.red(), ground.red()), mix(color.green(), ground.green()),
                  mix(color.blue(), ground.blue()));
}

} // namespace

bool ScopeChart::showsReferences() const {
    if (!references_)
        return false;
    return std::any_of(references_->entries.begin(), references_->entries.end(),
                       [](const ReferenceSlot& slot) { return slot.trace && slot.shown; });
}

const ScopeChart::WindowedReferences& ScopeChart::windowedReferences(double perPosition,
                                                                     int columns) {
    if (windowed_ && windowed_->referenceSlots == references_ &&
        windowed_->serial == references_->serial && windowed_->perPosition == perPosition &&
        windowed_->columns == columns)
        return *windowed_;
    WindowedReferences fresh{references_, references_->serial, perPosition, columns, {}};
    for (int slot = 0; slot < referenceSlotCount; ++slot) {
        const ReferenceSlot& reference = references_->entries[static_cast<std::size_t>(slot)];
        if (!reference.trace)
            continue;
        for (std::size_t channel = 0; channel < 2; ++channel)
            fresh.points[static_cast<std::size_t>(slot)][channel] = windowReference(
                reference.trace->channels[channel], reference.start, perPosition, columns);
    }
    windowed_ = std::move(fresh);
    return *windowed_;
}

QRect ScopeChart::drawReferences(QImage& image, const DisplayGeometry& m, qreal dpr) {
    const ScopeState& s = *state_;
    QRect touched;
    const QRect clip = QRectF(m.rect.topLeft() * dpr, m.rect.bottomRight() * dpr).toAlignedRect();
    const double perPosition = timePerDivision(s.shownTimebaseIndex()) / 10;
    const double width = std::max(1.0, style_.traceThickness / 2) * dpr;
    referenceLabels_.clear();
    // A reference of a single point inside the window has no line to draw: it gets a dot.
    struct Dot {
        QPointF at;
        QColor color;
    };
    std::vector<Dot> dots;
    std::vector<QPointF> pts;
    const WindowedReferences& windowed = windowedReferences(perPosition, std::max(1, clip.width()));
    for (int slot = 0; slot < referenceSlotCount; ++slot) {
        const ReferenceSlot& reference = references_->entries[static_cast<std::size_t>(slot)];
        if (!reference.trace || !reference.shown)
            continue;
        for (int channel : {1, 2}) {
            // At most two points per pixel column: a long file costs no more than a short one.
            const PointList placed = placeWindowed(
                windowed
                    .points[static_cast<std::size_t>(slot)][static_cast<std::size_t>(channel - 1)],
                s.scaleIndex(channel), s.offset(channel));
            if (placed.empty())
                continue;
            const QColor& own = channel == 1 ? style_.ch1 : style_.ch2;
            const QColor color = mutedColor(own, style_.background);
            pts.clear();
            for (const QPointF& v : placed)
                pts.push_back(m.toPx(v.x(), v.y()) * dpr);
            if (pts.size() == 1)
                dots.push_back({pts.front() / dpr, color});
            else
                touched |= strokeRisingPolyline(image, pts, color, 1.0, width, clip);
            // The label where the reference leaves the display, or where it ends before that.
            referenceLabels_.push_back({pts.back() / dpr, own, ReferenceTraces::slotName(slot)});
        }
    }
    if (dots.empty())
        return touched;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(m.rect);
    p.setPen(Qt::NoPen);
    for (const Dot& dot : dots) {
        constexpr double radius = 3.5;
        p.setBrush(dot.color);
        p.drawEllipse(dot.at, radius, radius);
        const QRectF box(dot.at - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
        touched |= QRectF(box.topLeft() * dpr, box.bottomRight() * dpr)
                       .toAlignedRect()
                       .adjusted(-1, -1, 1, 1);
    }
    return touched;
}

void ScopeChart::drawReferenceLabels(QPainter& p, const DisplayGeometry& m) {
    if (referenceLabels_.empty())
        return;
    // As readable as the scale read-out: its font, the channel's own colour, the same box.
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    const QFontMetricsF metrics(f);
    constexpr double padding = 3;
    constexpr double gap = 2;
    const QRectF inside = m.rect.adjusted(gap, gap, -gap, -gap);
    const std::vector<CoverShape> covers = coverShapes();
    std::vector<QRectF> taken;
    const auto free = [&](const QRectF& box) {
        if (!inside.contains(box))
            return false;
        const QRectF apart = box.adjusted(-gap, -gap, gap, gap);
        return std::none_of(taken.begin(), taken.end(),
                            [&](const QRectF& other) { return other.intersects(apart); }) &&
               std::none_of(covers.begin(), covers.end(),
                            [&](const CoverShape& cover) { return cover.hides(apart); });
    };
    p.setFont(f);
    p.setRenderHint(QPainter::Antialiasing);
    for (const ReferenceLabel& label : referenceLabels_) {
        const QSizeF size(metrics.horizontalAdvance(label.text) + 2 * padding,
                          metrics.height() + 2 * padding / 2);
        // Right of the curve's end, or left of it and above when the chart ends there.
        QRectF preferred(QPointF(label.end.x() + 4, label.end.y() - size.height() / 2), size);
        if (preferred.right() > inside.right())
            preferred.moveTopLeft(
                QPointF(label.end.x() - size.width() - 4, label.end.y() - size.height() - gap));
        preferred.moveLeft(std::clamp(preferred.left(), inside.left(),
                                      std::max(inside.left(), inside.right() - size.width())));
        preferred.moveTop(std::clamp(preferred.top(), inside.top(),
                                     std::max(inside.top(), inside.bottom() - size.height())));
        // The nearest free place up or down from there; where there is none, the first one.
        QRectF box = preferred;
        const double step = size.height() + gap;
        for (int k = 1; !free(box) && k <= 2 * static_cast<int>(m.rect.height() / step) + 1; ++k) {
            const double shift = (k % 2 ? -1 : 1) * ((k + 1) / 2) * step;
            box = preferred.translated(0, shift);
        }
        if (!free(box))
            box = preferred;
        taken.push_back(box);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 128));
        p.drawRoundedRect(box, 4, 4);
        p.setPen(label.color);
        p.drawText(box, Qt::AlignCenter, label.text);
    }
}

} // namespace vesk
