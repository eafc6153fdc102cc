#include "scope/ui/scope_chart.h"

#include "scope/measurements.h"
#include "scope/trace_processing.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <limits>

// The plain ground of the time display on the window: laid from the grid's few distinct rows,
// and for a frame only under what the last frame drew, instead of filling the whole band of the
// traces (five megabytes at a device pixel ratio of 2) and laying the traces on pixels that are
// no longer in the processor's cache.

namespace vesk {

bool ScopeChart::layPlainGround(const ChartFrame& frame, const PixelTarget& target) {
    if (plainGroundOf_ != frame.background) {
        QImage image(frame.background.size * frame.background.dpr, QImage::Format_RGB32);
        image.setDevicePixelRatio(frame.background.dpr);
        image.fill(frame.background.background);
        QPainter p(&image);
        paintGrid(p);
        p.end();
        plainGround_ = GroundRows::of(image);
        plainGroundOf_ = frame.background;
    }
    const QImage& window = target.image();
    // Everything else in the rows is the ground already, unless something else has painted there:
    // the window's image was made anew, the paint is for more than the chart asked for (a widget
    // that went away, an exposed window), or a widget lies over the rows (it paints over the
    // chart after it, and would be blended twice). Not seen: an opaque widget (one Qt paints
    // without the chart under it) shown and hidden again between two frames within their rows.
    // The floating widgets over the chart are translucent, and a frame lasts 100 ms.
    const bool kept =
        painting_ && onScreen_ && onScreen_->bits == window.constBits() &&
        onScreen_->imageSize == window.size() && onScreen_->transform == target.transform() &&
        onScreen_->ground == frame.background && *painting_ == requested_ &&
        !onScreen_->over.intersects(*painting_) && !overChart().intersects(*painting_);
    if (kept)
        return target.layGround(plainGround_, onScreen_->pieces);
    const QRect all(QPoint(), plainGround_.size);
    return target.layGround(plainGround_, std::span<const QRect>(&all, 1));
}

std::vector<QRectF> ScopeChart::drawnPieces() const {
    const ScopeState& s = *state_;
    if (!s.isTimeDisplay() || s.noDataSeconds)
        return {QRectF(rect())};
    const DisplayGeometry m = geometry();
    // Rows per piece of `columns` columns, widened by what a line's width and antialiasing reach,
    // for each line on its own (the rows between two traces are the ground). Narrower pieces
    // would hold fewer rows of a steep trace, but are laid by many short copies, which cost more
    // than they save.
    constexpr double columns = 16;
    std::vector<QRectF> pieces;
    const auto count = static_cast<std::size_t>(std::ceil(width() / columns)) + 1;
    std::vector<std::pair<double, double>> rows(
        count, {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()});
    const auto take = [&](double left, double right, double top, double bottom) {
        const auto first = static_cast<std::size_t>(
            std::clamp(std::floor(left / columns), 0.0, static_cast<double>(count - 1)));
        const auto last = static_cast<std::size_t>(
            std::clamp(std::floor(right / columns), 0.0, static_cast<double>(count - 1)));
        for (std::size_t k = first; k <= last; ++k) {
            rows[k].first = std::min(rows[k].first, top);
            rows[k].second = std::max(rows[k].second, bottom);
        }
    };
    const auto flush = [&] {
        for (std::size_t k = 0; k < count; ++k)
            if (rows[k].first <= rows[k].second)
                pieces.emplace_back(QPointF(static_cast<double>(k) * columns, rows[k].first),
                                    QPointF(static_cast<double>(k + 1) * columns, rows[k].second));
        std::fill(rows.begin(), rows.end(),
                  std::pair{std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()});
    };
    const double reach = style_.traceThickness / 2 + 2;
    // Each segment adds to every piece it comes within reach of the rows it has there.
    const auto polyline = [&](const std::vector<QPointF>& pts) {
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const QPointF& a = pts[i];
            const QPointF& b = i + 1 < pts.size() ? pts[i + 1] : a;
            const double left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
            if (right - left < columns) {
                take(left - reach, right + reach, std::min(a.y(), b.y()) - reach,
                     std::max(a.y(), b.y()) + reach);
                continue;
            }
            const auto yAt = [&](double x) {
                return a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
            };
            for (double x = std::floor((left - reach) / columns) * columns; x <= right + reach;
                 x += columns) {
                const double from = std::clamp(x - reach, left, right);
                const double to = std::clamp(x + columns + reach, left, right);
                const double y0 = yAt(from), y1 = yAt(to);
                take(x, x + columns / 2, std::min(y0, y1) - reach, std::max(y0, y1) + reach);
            }
        }
    };
    const auto dot = [&](QPointF at, double radius) {
        pieces.emplace_back(at - QPointF(radius, radius), at + QPointF(radius, radius));
    };
    std::vector<QPointF> pts;
    for (int channel : {1, 2}) {
        if (!s.showsChannel(channel))
            continue;
        const PointList& trace = channel == 1 ? s.ch1Trace : s.ch2Trace;
        pts.clear();
        for (const QPointF& v : trace)
            pts.push_back(
                m.toPx(v.x(), voltsToDivisions(v.y(), s.scaleIndex(channel), s.offset(channel))));
        polyline(pts);
        flush();
        if (s.triggerChannel == channel && s.triggerIndexInWindow >= 0)
            for (std::size_t i = 0; i < trace.size(); ++i)
                if (trace[i].x() == s.triggerIndexInWindow)
                    dot(pts[i], 4 + 3); // the dot and its rim
        for (const QPointF& v : channel == 1 ? s.ch1ClipMarks : s.ch2ClipMarks)
            dot(m.toPx(v.x(), v.y()), 3 + 1);
    }
    if (s.hasMath()) {
        pts.clear();
        for (const QPointF& v : mathTrace(s))
            pts.push_back(m.toPx(v.x(), v.y()));
        polyline(pts);
        flush();
    }
    for (const auto& [top, bottom] : lineRows())
        pieces.emplace_back(QPointF(0, top), QPointF(width(), bottom + 1));
    return pieces;
}

QRegion ScopeChart::overChart() const {
    QRegion over;
    const auto add = [&](const QWidget& widget) {
        if (widget.isVisible() && !widget.isWindow())
            over += QRect(mapFromGlobal(widget.mapToGlobal(QPoint(0, 0))), widget.size());
    };
    for (const QObject* child : children())
        if (const auto* widget = qobject_cast<const QWidget*>(child))
            add(*widget);
    // Whatever comes after the chart, or after one of the widgets it lies in, is painted over it.
    for (const QWidget* w = this; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
        const QObjectList& siblings = w->parentWidget()->children();
        for (auto it = std::find(siblings.begin(), siblings.end(), w); it != siblings.end(); ++it)
            if (const auto* widget = qobject_cast<const QWidget*>(*it); widget && widget != w)
                add(*widget);
    }
    return over & rect();
}

} // namespace vesk
