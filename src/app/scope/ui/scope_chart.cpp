#include "scope/ui/scope_chart.h"

#include "common/ui/accessibility.h"

#include "scope/raster/curve_raster.h"
#include "scope/measurements.h"
#include "scope/scope_display.h"
#include "scope/trace_processing.h"
#include "settings/theme_manager.h"

#include <QBackingStore>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vesk {

ChartStyle ChartStyle::fromSettings() {
    const auto& t = ThemeManager::instance();
    return {t.backgroundColor(), t.gridColor(),      t.borderColor(),
            t.ch1Color(),        t.ch2Color(),       t.triggerColor(),
            t.mathColor(),       t.traceThickness(), t.persistenceEnabled()};
}

namespace {

// Mixes values into one cache key.
struct KeyBuilder {
    std::uint64_t h = 1469598103934665603ull;
    template <class T> KeyBuilder& add(const T& v) {
        h ^= static_cast<std::uint64_t>(qHash(v)) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return *this;
    }
    KeyBuilder& add(const QColor& c) { return add(c.rgba()); }
};

// A smooth curve through the points as a dense polyline: cubic spans whose control points follow
// the neighbours (smoothness 0.2), kept within each span's own vertical range so that the curve
// never overshoots a sample. The control points' x lies between the span's ends, so the curve's x
// keeps rising with the samples'.
void smoothCurvePoints(const std::vector<QPointF>& pts, std::vector<QPointF>& out) {
    out.clear();
    if (pts.size() < 2)
        return;
    constexpr double smoothness = 0.2;
    constexpr int steps = 4;
    out.reserve((pts.size() - 1) * steps + 1);
    out.push_back(pts.front());
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const QPointF& p0 = pts[i - 1];
        const QPointF& p1 = pts[i];
        const QPointF& before = i >= 2 ? pts[i - 2] : p0;
        const QPointF& after = i + 1 < pts.size() ? pts[i + 1] : p1;
        QPointF c1 = p0 + (p1 - before) * smoothness;
        QPointF c2 = p1 - (after - p0) * smoothness;
        const double lo = std::min(p0.y(), p1.y());
        const double hi = std::max(p0.y(), p1.y());
        c1.setY(std::clamp(c1.y(), lo, hi));
        c2.setY(std::clamp(c2.y(), lo, hi));
        for (int k = 1; k <= steps; ++k) {
            const double t = static_cast<double>(k) / steps;
            const double u = 1 - t;
            out.push_back(u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 +
                          t * t * t * p1);
        }
    }
}

// Consecutive points as separate segments: the raster engine strokes one long polyline several
// times slower than its pieces.
void segmentsOf(const std::vector<QPointF>& pts, std::vector<QLineF>& out) {
    out.clear();
    for (std::size_t i = 1; i < pts.size(); ++i)
        out.emplace_back(pts[i - 1], pts[i]);
}

// The pen of traces and curves. Square caps close the joins between separate segments.
QPen segmentPen(const QColor& color, double width) {
    return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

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

std::optional<std::pair<int, int>> ScopeChart::liveRows() const {
    const ScopeState& s = *state_;
    const DisplayGeometry m = geometry();
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    auto take = [&](double divisions) {
        const double y = m.yToPx(divisions);
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    };
    for (int channel : {1, 2}) {
        if (!s.showsChannel(channel))
            continue;
        const PointList& trace = channel == 1 ? s.ch1Trace : s.ch2Trace;
        for (const QPointF& v : trace)
            take(voltsToDivisions(v.y(), s.scaleIndex(channel), s.offset(channel)));
    }
    // Persistence curves are shown for hidden channels too; their band changes with each trace.
    if (style_.persistenceEnabled) {
        for (int channel : {1, 2})
            for (const PointList& curve :
                 channel == 1 ? s.ch1PersistenceHistory : s.ch2PersistenceHistory)
                for (const QPointF& v : curve)
                    take(voltsToDivisions(v.y(), s.scaleIndex(channel), s.offset(channel)));
    }
    for (int channel : {1, 2}) {
        if (!s.showsChannel(channel))
            continue;
        for (const QPointF& v : channel == 1 ? s.ch1ClipMarks : s.ch2ClipMarks)
            take(v.y());
    }
    if (s.hasMath())
        for (const QPointF& v : mathTrace(s))
            take(v.y());
    if (!std::isfinite(lo))
        return std::nullopt;
    // Room for the line width, the trigger dot (radius 4 with a 2-pixel rim) and antialiasing.
    const int margin = static_cast<int>(std::ceil(style_.traceThickness)) + 8;
    return std::pair<int, int>{static_cast<int>(std::floor(lo)) - margin,
                               static_cast<int>(std::ceil(hi)) + margin};
}

void ScopeChart::frameChanged() {
    if (!state_) {
        update();
        return;
    }
    const bool lineVisible = state_->triggerLineVisible;
    const bool noData = state_->noDataSeconds.has_value();
    const auto rows = state_->isTimeDisplay() ? liveRows() : std::nullopt;
    // Only a plain time display with the same lines shown repaints part of itself: the spectrum,
    // XY, the banner and the trigger line's fading change more than the traces (and the
    // persistence curves, whose rows are part of the band).
    const bool partial =
        rows && lastRows_ && lineVisible == lastLineVisible_ && noData == lastNoData_ && !noData;
    if (partial) {
        const int top = std::min(rows->first, lastRows_->first);
        const int bottom = std::max(rows->second, lastRows_->second);
        update(QRect(0, top, width(), bottom - top + 1));
    } else {
        update();
    }
    if (noData || lastNoData_)
        a11y::setReading(this, noDataText());
    if (noData && !lastNoData_)
        a11y::announce(this);
    lastRows_ = rows;
    lastLineVisible_ = lineVisible;
    lastNoData_ = noData;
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

const QImage& ScopeChart::background(qreal dpr) {
    const bool xy = state_ && state_->advancedMode == AdvancedMode::xy;
    const bool fft = state_ && state_->advancedMode == AdvancedMode::fft;
    const std::uint64_t key = KeyBuilder()
                                  .add(width())
                                  .add(height())
                                  .add(dpr)
                                  .add(xy)
                                  .add(fft)
                                  .add(style_.background)
                                  .add(style_.grid)
                                  .add(style_.border)
                                  .h;
    if (key == backgroundKey_ && !background_.isNull())
        return background_;
    backgroundKey_ = key;
    // An opaque ground is copied to the screen as it is; a translucent one has to be blended.
    const QImage::Format format = style_.background.alpha() == 255
                                      ? QImage::Format_RGB32
                                      : QImage::Format_ARGB32_Premultiplied;
    background_ = QImage(size() * dpr, format);
    background_.setDevicePixelRatio(dpr);
    background_.fill(style_.background);
    QPainter p(&background_);
    paintGrid(p);
    p.end();
    backgroundRows_ = PixelTarget::repeatedRows(background_);
    return background_;
}

bool ScopeChart::drawPersistence(const DisplayGeometry& m, const std::deque<PointList>& history,
                                 const QColor& color, int channel, qreal dpr, bool onImage) {
    const QSize pixels = background_.size(); // the ground's, and the persistence image's
    const auto touch = [&](const QRect& rows) {
        if (onImage)
            persistence_.touched |= rows;
    };
    const int scale = state_->scaleIndex(channel);
    const double offset = state_->offset(channel);
    const double thickness = style_.traceThickness * dpr;
    const QRectF plot = m.rect;
    const QRect clip = QRectF(plot.topLeft() * dpr, plot.bottomRight() * dpr).toAlignedRect();
    // What every curve's pixels depend on besides its own samples.
    const std::uint64_t placement = KeyBuilder()
                                        .add(channel)
                                        .add(scale)
                                        .add(offset)
                                        .add(thickness)
                                        .add(clip.x())
                                        .add(clip.y())
                                        .add(clip.width())
                                        .add(clip.height())
                                        .add(pixels.width())
                                        .add(pixels.height())
                                        .h;
    std::vector<QPointF> pts;
    int k = 0;
    for (const PointList& list : history) {
        ++k;
        if (list.size() < 2)
            continue;
        const double opacity = k / 9.0 * 0.3;
        // A curve keeps its pixels while it moves back through the history; only a new trace
        // (or a new scale, offset or size) is rasterised.
        KeyBuilder key;
        key.add(placement);
        for (const QPointF& v : list)
            key.add(v.x()).add(v.y());
        auto cached = std::find_if(curveCache_.begin(), curveCache_.end(),
                                   [&](const CachedCurve& c) { return c.key == key.h; });
        if (cached != curveCache_.end()) {
            cached->used = true;
            pendingCurves_.push_back(
                {static_cast<std::size_t>(cached - curveCache_.begin()), color, opacity});
            touch(cached->coverage.rows);
            continue;
        }
        pts.clear();
        pts.reserve(list.size());
        for (const QPointF& v : list)
            pts.push_back(m.toPx(v.x(), voltsToDivisions(v.y(), scale, offset)) * dpr);
        smoothCurvePoints(pts, curve_);
        if (isRising(curve_)) {
            CachedCurve fresh{key.h, rasterizeRisingPolyline(pixels, curve_, thickness, clip),
                              true};
            touch(fresh.coverage.rows);
            pendingCurves_.push_back({curveCache_.size(), color, opacity});
            curveCache_.push_back(std::move(fresh));
            continue;
        }
        if (!onImage)
            return false;
        layPendingCurves();
        persistence_.touched = persistence_.image.rect();
        // Not a time trace: Qt's stroker, slower but general.
        QPainter p(&persistence_.image);
        p.setClipRect(clip);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity);
        p.setPen(segmentPen(color, thickness));
        p.drawPolyline(curve_.data(), static_cast<int>(curve_.size()));
    }
    return true;
}

std::vector<CoverageLayer> ScopeChart::takePendingCurves() {
    std::vector<CoverageLayer> layers;
    layers.reserve(pendingCurves_.size());
    for (const PendingCurve& pending : pendingCurves_)
        layers.push_back({&curveCache_[pending.curve].coverage, pending.color, pending.opacity});
    pendingCurves_.clear();
    return layers;
}

void ScopeChart::layPendingCurves() {
    blendCoverages(persistence_.image, takePendingCurves());
}

std::uint64_t ScopeChart::persistenceKey(std::uint64_t groundKey) const {
    return KeyBuilder()
        .add(groundKey)
        .add(state_->persistenceSerial)
        .add(state_->ch1ScaleIndex)
        .add(state_->ch2ScaleIndex)
        .add(state_->ch1Offset)
        .add(state_->ch2Offset)
        .add(style_.ch1)
        .add(style_.ch2)
        .add(style_.traceThickness)
        .h;
}

const QImage& ScopeChart::persistenceBase(const DisplayGeometry& m, qreal dpr) {
    std::uint64_t groundKey = 0;
    const QImage& ground = timeGround(m, dpr, groundKey);
    const std::uint64_t key = persistenceKey(groundKey);
    if (key == persistenceKey_ && !persistence_.image.isNull())
        return persistence_.image;
    persistenceKey_ = key;
    persistence_.restore(ground, groundKey, runsOf(ground));
    for (CachedCurve& curve : curveCache_)
        curve.used = false;
    drawPersistence(m, state_->ch1PersistenceHistory, style_.ch1, 1, dpr, true);
    drawPersistence(m, state_->ch2PersistenceHistory, style_.ch2, 2, dpr, true);
    layPendingCurves();
    // Curves that left the history (or were drawn at another scale) are forgotten.
    std::erase_if(curveCache_, [](const CachedCurve& curve) { return !curve.used; });
    return persistence_.image;
}

bool ScopeChart::layNewPersistence(const DisplayGeometry& m, qreal dpr, const PixelTarget& target) {
    std::uint64_t groundKey = 0;
    const QImage& ground = timeGround(m, dpr, groundKey);
    const std::uint64_t key = persistenceKey(groundKey);
    // Painted again (an overlay, a band of the traces): from now on from an image, one copy.
    if ((key == persistenceKey_ && !persistence_.image.isNull()) || key == persistenceLaidKey_ ||
        !target.holds(ground))
        return false;
    for (CachedCurve& curve : curveCache_)
        curve.used = false;
    // A curve that goes back in x needs Qt's stroker, on the image.
    if (!drawPersistence(m, state_->ch1PersistenceHistory, style_.ch1, 1, dpr, false) ||
        !drawPersistence(m, state_->ch2PersistenceHistory, style_.ch2, 2, dpr, false)) {
        pendingCurves_.clear();
        return false;
    }
    target.copyRows(ground, rowsOf(ground));
    target.blendCoverages(ground, takePendingCurves());
    persistenceLaidKey_ = key;
    std::erase_if(curveCache_, [](const CachedCurve& curve) { return !curve.used; });
    return true;
}

bool ScopeChart::showsReferences() const {
    if (!references_)
        return false;
    return std::any_of(references_->entries.begin(), references_->entries.end(),
                       [](const ReferenceSlot& slot) { return slot.trace && slot.shown; });
}

const QImage& ScopeChart::timeGround(const DisplayGeometry& m, qreal dpr, std::uint64_t& key) {
    const QImage& ground = background(dpr);
    if (!showsReferences()) {
        key = backgroundKey_;
        return ground;
    }
    // A reference is placed by its own times and volts: it moves with the time base the shown
    // trace was taken with, and with the scales and offsets of its channel.
    const ScopeState& s = *state_;
    key = KeyBuilder()
              .add(backgroundKey_)
              .add(references_->serial)
              .add(s.shownTimebaseIndex())
              .add(s.ch1ScaleIndex)
              .add(s.ch2ScaleIndex)
              .add(s.ch1Offset)
              .add(s.ch2Offset)
              .add(style_.ch1)
              .add(style_.ch2)
              .add(style_.traceThickness)
              .h;
    if (key == referenceKey_ && !referenceLayer_.image.isNull())
        return referenceLayer_.image;
    referenceKey_ = key;
    referenceLayer_.restore(ground, backgroundKey_, backgroundRows_);
    drawReferences(m, dpr);
    referenceRows_ = PixelTarget::repeatedRows(referenceLayer_.image);
    return referenceLayer_.image;
}

void ScopeChart::drawReferences(const DisplayGeometry& m, qreal dpr) {
    const ScopeState& s = *state_;
    QImage& image = referenceLayer_.image;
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
    for (int slot = 0; slot < referenceSlotCount; ++slot) {
        const ReferenceSlot& reference = references_->entries[static_cast<std::size_t>(slot)];
        if (!reference.trace || !reference.shown)
            continue;
        for (int channel : {1, 2}) {
            // At most two points per pixel column: a long file costs no more than a short one.
            const PointList placed = placeReference(
                reference.trace->channels[static_cast<std::size_t>(channel - 1)], reference.start,
                perPosition, s.scaleIndex(channel), s.offset(channel), std::max(1, clip.width()));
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
                referenceLayer_.touched |=
                    strokeRisingPolyline(image, pts, color, 1.0, width, clip);
            // The label where the reference leaves the display, or where it ends before that.
            referenceLabels_.push_back({pts.back() / dpr, own, ReferenceTraces::slotName(slot)});
        }
    }
    if (dots.empty())
        return;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(m.rect);
    p.setPen(Qt::NoPen);
    for (const Dot& dot : dots) {
        constexpr double radius = 3.5;
        p.setBrush(dot.color);
        p.drawEllipse(dot.at, radius, radius);
        const QRectF box(dot.at - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
        referenceLayer_.touched |= QRectF(box.topLeft() * dpr, box.bottomRight() * dpr)
                                       .toAlignedRect()
                                       .adjusted(-1, -1, 1, 1);
    }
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

void ScopeChart::GroundCopy::restore(const QImage& ground, std::uint64_t groundKey,
                                     std::span<const int> groundRuns, const RemadeRows& remade) {
    this->ground = &ground;
    this->groundRuns = groundRuns.size() == static_cast<std::size_t>(ground.height())
                           ? groundRuns
                           : std::span<const int>();
    if (image.size() != ground.size() || image.format() != ground.format() ||
        this->groundKey != groundKey) {
        image = ground.copy();
        this->groundKey = groundKey;
        touched = QRect();
    }
    image.setDevicePixelRatio(ground.devicePixelRatio());
    // Only the rows drawn on last time differ from the ground; those that are remade from the
    // ground anyway are left to that.
    const QRect kept = touched;
    touched = QRect();
    const QRect again = remade ? remade(image) : QRect();
    const auto bytes = static_cast<std::size_t>(ground.bytesPerLine());
    const auto copyRows = [&](int first, int last) {
        if (this->groundRuns.empty()) {
            if (first <= last)
                std::memcpy(image.scanLine(first), ground.constScanLine(first),
                            bytes * static_cast<std::size_t>(last - first + 1));
            return;
        }
        for (int y = first; y <= last; ++y)
            std::memcpy(image.scanLine(y),
                        ground.constScanLine(this->groundRuns[static_cast<std::size_t>(y)]), bytes);
    };
    if (!kept.isEmpty() && again.isEmpty())
        copyRows(kept.top(), kept.bottom());
    if (!kept.isEmpty() && !again.isEmpty()) {
        copyRows(kept.top(), std::min(kept.bottom(), again.top() - 1));
        copyRows(std::max(kept.top(), again.bottom() + 1), kept.bottom());
    }
    touched = again;
}

std::uint64_t ScopeChart::spectrumKey() const {
    KeyBuilder key;
    key.add(backgroundKey_).add(style_.ch1).add(style_.ch2).add(style_.traceThickness);
    for (const PointList* list : {&state_->ch1Spectrum, &state_->ch2Spectrum}) {
        key.add(list->size());
        for (const QPointF& v : *list)
            key.add(v.x()).add(v.y());
    }
    return key.h;
}

QRect ScopeChart::spectrumShapes(const DisplayGeometry& m, qreal dpr, SpectrumShapes& shapes) {
    const std::array<std::pair<const PointList*, QColor>, 2> channels{
        std::pair{&state_->ch1Spectrum, style_.ch1}, std::pair{&state_->ch2Spectrum, style_.ch2}};
    for (std::size_t channel = 0; channel < 2; ++channel) {
        shapes.painterPoints[channel].clear();
        shapes.points[channel].clear();
        for (const QPointF& v : *channels[channel].first) {
            shapes.painterPoints[channel].push_back(m.toPx(v.x(), v.y()));
            shapes.points[channel].push_back(shapes.painterPoints[channel].back() * dpr);
        }
        shapes.colors[channel] = channels[channel].second;
        QColor fill = channels[channel].second;
        fill.setAlphaF(0.1f);
        shapes.areas[channel] = {shapes.points[channel], fill};
        // The line at 80 % over its area.
        spectrumLines_[channel] =
            shapes.points[channel].size() >= 2 && isRising(shapes.points[channel]);
    }
    return QRectF(m.rect.topLeft() * dpr, m.rect.bottomRight() * dpr).toAlignedRect();
}

const QImage& ScopeChart::spectrumBase(const DisplayGeometry& m, qreal dpr) {
    const QImage& ground = background(dpr);
    // Repaints for other reasons (an overlay, a dialog moving over the chart) reuse the image.
    const std::uint64_t key = spectrumKey();
    if (key == spectrumKey_ && !spectrum_.image.isNull())
        return spectrum_.image;
    spectrumKey_ = key;
    SpectrumShapes shapes;
    const QRect clip = spectrumShapes(m, dpr, shapes);
    // Both areas in one pass over the ground's pixels; the rest of the last spectrum is wiped.
    spectrum_.restore(ground, backgroundKey_, backgroundRows_, [&](QImage& image) {
        return fillUnderRisingPolylines(image, ground, shapes.areas, m.rect.bottom() * dpr, clip,
                                        backgroundRows_);
    });
    for (std::size_t channel = 0; channel < 2; ++channel)
        if (spectrumLines_[channel])
            spectrum_.touched |= strokeRisingPolyline(spectrum_.image, shapes.points[channel],
                                                      shapes.colors[channel], 0.8,
                                                      style_.traceThickness * dpr, clip);
    return spectrum_.image;
}

bool ScopeChart::layNewSpectrum(const DisplayGeometry& m, qreal dpr, const PixelTarget& target) {
    const QImage& ground = background(dpr);
    const std::uint64_t key = spectrumKey();
    // Painted again (an overlay): from now on from an image, one copy.
    if ((key == spectrumKey_ && !spectrum_.image.isNull()) || key == spectrumLaidKey_)
        return false;
    SpectrumShapes shapes;
    const QRect clip = spectrumShapes(m, dpr, shapes);
    const std::optional<QRect> remade = target.fillUnderRisingPolylines(
        ground, backgroundRows_, shapes.areas, m.rect.bottom() * dpr, clip);
    if (!remade)
        return false;
    // The rows above and below the areas are the background's.
    rowsOf(ground);
    for (int y = std::max(remade->top(), 0); y <= std::min(remade->bottom(), ground.height() - 1);
         ++y)
        baseRows_[static_cast<std::size_t>(y)] = nullptr;
    target.copyRows(ground, baseRows_);
    spectrumLaidKey_ = key;
    PixelTarget lines = target;
    lines.clipTo(m.rect);
    for (std::size_t channel = 0; channel < 2; ++channel)
        if (spectrumLines_[channel])
            lines.strokeRisingPolyline(shapes.painterPoints[channel], shapes.colors[channel], 0.8,
                                       style_.traceThickness);
    return true;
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
        spectrum(s.ch1Spectrum, style_.ch1, spectrumLines_[0]);
        spectrum(s.ch2Spectrum, style_.ch2, spectrumLines_[1]);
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

std::span<const int> ScopeChart::runsOf(const QImage& image) const {
    if (&image == &background_)
        return backgroundRows_;
    if (&image == &referenceLayer_.image)
        return referenceRows_;
    return {};
}

std::span<const uchar* const> ScopeChart::rowsOf(const QImage& base) {
    baseRows_.resize(static_cast<std::size_t>(std::max(base.height(), 0)));
    const auto through = [&](const QImage& image, std::span<const int> runs, int y) {
        return image.constScanLine(runs.empty() ? y : runs[static_cast<std::size_t>(y)]);
    };
    const GroundCopy* copy = &base == &persistence_.image ? &persistence_
                             : &base == &spectrum_.image  ? &spectrum_
                                                          : nullptr;
    // A copy of the ground differs from it only in the rows drawn on.
    if (copy && copy->ground && copy->ground->size() == base.size() &&
        copy->ground->format() == base.format()) {
        for (int y = 0; y < base.height(); ++y)
            baseRows_[static_cast<std::size_t>(y)] =
                y >= copy->touched.top() && y <= copy->touched.bottom()
                    ? base.constScanLine(y)
                    : through(*copy->ground, copy->groundRuns, y);
        return baseRows_;
    }
    const std::span<const int> runs = runsOf(base);
    for (int y = 0; y < base.height(); ++y)
        baseRows_[static_cast<std::size_t>(y)] = through(base, runs, y);
    return baseRows_;
}

void ScopeChart::drawBase(QPainter& p, const QImage& base,
                          const std::optional<PixelTarget>& direct) {
    if (direct && direct->copyRows(base, rowsOf(base)))
        return;
    p.drawImage(0, 0, base);
}

void ScopeChart::paint(QPainter& p, const QPainterPath& covered) {
    const qreal dpr = p.device()->devicePixelRatioF();
    // An opaque ground with nothing cached on it is painted straight on the window: the same
    // pixels as the background image, which is then not kept at all (4 MB at 1280x800, the
    // largest part of the memory the program would otherwise hold for the plain display).
    const bool opaqueGround = style_.background.alpha() == 255;
    if (!state_) {
        if (opaqueGround)
            paintPlainGround(p);
        else
            drawBase(p, background(dpr), PixelTarget::of(p, rect()));
        return;
    }
    const DisplayGeometry m = geometry();
    const bool timeDisplay = state_->isTimeDisplay();
    const bool persistence =
        timeDisplay && style_.persistenceEnabled &&
        (!state_->ch1PersistenceHistory.empty() || !state_->ch2PersistenceHistory.empty());
    const bool spectrum = state_->advancedMode == AdvancedMode::fft;
    const auto direct = PixelTarget::of(p, rect());
    std::uint64_t groundKey = 0;
    // A new spectrum or persistence is laid straight on the painter's pixels: made in an image of
    // its own first, its rows would be written and then read again for the copy, 33 MB each way
    // at 3840x2160. The image is made when the same one is painted again.
    const bool laid = direct && (spectrum      ? layNewSpectrum(m, dpr, *direct)
                                 : persistence ? layNewPersistence(m, dpr, *direct)
                                               : false);
    const bool plain = !spectrum && !persistence && !(timeDisplay && showsReferences());
    if (!laid && plain && opaqueGround)
        paintPlainGround(p);
    else if (!laid)
        drawBase(p,
                 spectrum      ? spectrumBase(m, dpr)
                 : persistence ? persistenceBase(m, dpr)
                 : timeDisplay ? timeGround(m, dpr, groundKey)
                               : background(dpr),
                 direct);
    p.save();
    p.setClipRect(m.rect);
    // While the device sends nothing, the last trace stays but is dimmed: it is not live.
    if (state_->noDataSeconds)
        p.setOpacity(staleOpacity);
    drawLive(p, m, direct, covered);
    p.setOpacity(1.0);
    if (timeDisplay)
        drawReferenceLines(p, m);
    if (timeDisplay && showsReferences())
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

void ScopeChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, coveredOnScreen(p));
}

} // namespace vesk
