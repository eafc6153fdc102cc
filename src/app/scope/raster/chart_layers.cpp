#include "scope/raster/chart_layers.h"

#include "signal/channel_calibration.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace vesk {

QPen segmentPen(const QColor& color, double width) {
    return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

namespace {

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

// The plot's rectangle in the device's pixels.
QRect plotPixels(const ChartFrame& frame) {
    const QRectF& plot = frame.geometry.rect;
    const qreal dpr = frame.background.dpr;
    return QRectF(plot.topLeft() * dpr, plot.bottomRight() * dpr).toAlignedRect();
}

} // namespace

const QImage& ChartLayers::base(const ChartFrame& frame, const LayerPainters& painters) {
    Rows rows{};
    if (frame.spectrum)
        return spectrumBase(frame, painters, rows);
    if (frame.persistence)
        return persistenceBase(frame, painters, rows);
    return timeGround(frame, painters, rows);
}

bool ChartLayers::lay(const ChartFrame& frame, const LayerPainters& painters,
                      const PixelTarget& target) {
    if (frame.spectrum && layNewSpectrum(frame, painters, target))
        return true;
    if (frame.persistence && layNewPersistence(frame, painters, target))
        return true;
    Rows rows{};
    const QImage& image = frame.spectrum      ? spectrumBase(frame, painters, rows)
                          : frame.persistence ? persistenceBase(frame, painters, rows)
                                              : timeGround(frame, painters, rows);
    return target.copyRows(image, rowsOf(rows));
}

const QImage& ChartLayers::background(const BackgroundInputs& inputs,
                                      const LayerPainters& painters) {
    Background& layer = background_;
    if (layer.inputs == inputs && !layer.image.isNull())
        return layer.image;
    layer.inputs = inputs;
    ++drawn_.background;
    // An opaque ground is copied to the screen as it is; a translucent one has to be blended.
    const QImage::Format format = inputs.background.alpha() == 255
                                      ? QImage::Format_RGB32
                                      : QImage::Format_ARGB32_Premultiplied;
    layer.image = QImage(inputs.size * inputs.dpr, format);
    layer.image.setDevicePixelRatio(inputs.dpr);
    layer.image.fill(inputs.background);
    QPainter p(&layer.image);
    painters.grid(p);
    p.end();
    layer.rows = PixelTarget::repeatedRows(layer.image);
    return layer.image;
}

const QImage& ChartLayers::timeGround(const ChartFrame& frame, const LayerPainters& painters,
                                      Rows& rows) {
    const QImage& ground = background(frame.background, painters);
    if (!frame.references) {
        rows = {&ground, background_.rows, nullptr};
        return ground;
    }
    const GroundInputs inputs{frame.background, frame.references};
    References& layer = references_;
    if (layer.inputs != inputs || layer.copy.image.isNull()) {
        layer.inputs = inputs;
        ++drawn_.references;
        layer.copy.restore(ground, {frame.background, std::nullopt}, background_.rows);
        layer.copy.touched = painters.references(layer.copy.image);
        layer.rows =
            PixelTarget::repeatedRows(layer.copy.image, background_.rows, layer.copy.touched);
    }
    rows = {&layer.copy.image, layer.rows, nullptr};
    return layer.copy.image;
}

void ChartLayers::GroundCopy::restore(const QImage& from, const GroundInputs& inputs,
                                      std::span<const int> runs, const RemadeRows& remade) {
    groundImage = &from;
    groundRuns =
        runs.size() == static_cast<std::size_t>(from.height()) ? runs : std::span<const int>();
    if (image.size() != from.size() || image.format() != from.format() || ground != inputs) {
        image = from.copy();
        ground = inputs;
        touched = QRect();
    }
    image.setDevicePixelRatio(from.devicePixelRatio());
    // Only the rows drawn on last time differ from the ground; those that are remade from the
    // ground anyway are left to that.
    const QRect kept = touched;
    touched = QRect();
    const QRect again = remade ? remade(image) : QRect();
    const auto bytes = static_cast<std::size_t>(from.bytesPerLine());
    const auto copyRows = [&](int first, int last) {
        if (groundRuns.empty()) {
            if (first <= last)
                std::memcpy(image.scanLine(first), from.constScanLine(first),
                            bytes * static_cast<std::size_t>(last - first + 1));
            return;
        }
        for (int y = first; y <= last; ++y)
            std::memcpy(image.scanLine(y),
                        from.constScanLine(groundRuns[static_cast<std::size_t>(y)]), bytes);
    };
    if (!kept.isEmpty() && again.isEmpty())
        copyRows(kept.top(), kept.bottom());
    if (!kept.isEmpty() && !again.isEmpty()) {
        copyRows(kept.top(), std::min(kept.bottom(), again.top() - 1));
        copyRows(std::max(kept.top(), again.bottom() + 1), kept.bottom());
    }
    touched = again;
}

std::span<const uchar* const> ChartLayers::rowsOf(const Rows& base) {
    const QImage& image = *base.image;
    baseRows_.resize(static_cast<std::size_t>(std::max(image.height(), 0)));
    const auto through = [&](const QImage& from, std::span<const int> runs, int y) {
        return from.constScanLine(runs.empty() ? y : runs[static_cast<std::size_t>(y)]);
    };
    const GroundCopy* copy = base.copy;
    // A copy of the ground differs from it only in the rows drawn on.
    if (copy && copy->groundImage && copy->groundImage->size() == image.size() &&
        copy->groundImage->format() == image.format()) {
        for (int y = 0; y < image.height(); ++y)
            baseRows_[static_cast<std::size_t>(y)] =
                y >= copy->touched.top() && y <= copy->touched.bottom()
                    ? image.constScanLine(y)
                    : through(*copy->groundImage, copy->groundRuns, y);
        return baseRows_;
    }
    for (int y = 0; y < image.height(); ++y)
        baseRows_[static_cast<std::size_t>(y)] = through(image, base.runs, y);
    return baseRows_;
}

bool ChartLayers::drawPersistence(const ChartFrame& frame, int channel, bool onImage) {
    const PersistenceInputs& in = *frame.persistence;
    const auto c = static_cast<std::size_t>(channel - 1);
    const DisplayGeometry& m = frame.geometry;
    const qreal dpr = frame.background.dpr;
    GroundCopy& copy = persistence_.copy;
    const auto touch = [&](const QRect& rows) {
        if (onImage)
            copy.touched |= rows;
    };
    const int scale = in.scales[c];
    const double offset = in.offsets[c];
    const QColor& color = in.colors[c];
    // What every curve's pixels depend on besides its own samples.
    const CurvePlacement placement{
        channel, scale, offset, in.thickness * dpr, plotPixels(frame), background_.image.size()};
    std::vector<QPointF> pts;
    int k = 0;
    for (const PointList& list : *in.history[c]) {
        ++k;
        if (list.size() < 2)
            continue;
        const double opacity = k / 9.0 * 0.3;
        // A curve keeps its pixels while it moves back through the history; only a new trace
        // (or a new scale, offset or size) is rasterised.
        auto cached = std::find_if(curveCache_.begin(), curveCache_.end(), [&](const auto& curve) {
            return curve.placement == placement && curve.samples == list;
        });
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
            CachedCurve fresh{placement, list,
                              rasterizeRisingPolyline(placement.pixels, curve_, placement.thickness,
                                                      placement.clip),
                              true};
            touch(fresh.coverage.rows);
            pendingCurves_.push_back({curveCache_.size(), color, opacity});
            curveCache_.push_back(std::move(fresh));
            continue;
        }
        if (!onImage)
            return false;
        layPendingCurves();
        copy.touched = copy.image.rect();
        // Not a time trace: Qt's stroker, slower but general.
        QPainter p(&copy.image);
        p.setClipRect(placement.clip);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity);
        p.setPen(segmentPen(color, placement.thickness));
        p.drawPolyline(curve_.data(), static_cast<int>(curve_.size()));
    }
    return true;
}

std::vector<CoverageLayer> ChartLayers::takePendingCurves() {
    std::vector<CoverageLayer> layers;
    layers.reserve(pendingCurves_.size());
    for (const PendingCurve& pending : pendingCurves_)
        layers.push_back({&curveCache_[pending.curve].coverage, pending.color, pending.opacity});
    pendingCurves_.clear();
    return layers;
}

void ChartLayers::layPendingCurves() {
    blendCoverages(persistence_.copy.image, takePendingCurves());
}

const QImage& ChartLayers::persistenceBase(const ChartFrame& frame, const LayerPainters& painters,
                                           Rows& rows) {
    Rows groundRows{};
    const QImage& ground = timeGround(frame, painters, groundRows);
    const GroundInputs groundInputs{frame.background, frame.references};
    GroundCopy& copy = persistence_.copy;
    if (!persistence_.holds(groundInputs, *frame.persistence)) {
        persistence_.inputs = frame.persistence;
        ++drawn_.persistence;
        copy.restore(ground, groundInputs, groundRows.runs);
        for (CachedCurve& curve : curveCache_)
            curve.used = false;
        drawPersistence(frame, 1, true);
        drawPersistence(frame, 2, true);
        layPendingCurves();
        // Curves that left the history (or were drawn at another scale) are forgotten.
        std::erase_if(curveCache_, [](const CachedCurve& curve) { return !curve.used; });
    }
    rows = {&copy.image, {}, &copy};
    return copy.image;
}

bool ChartLayers::layNewPersistence(const ChartFrame& frame, const LayerPainters& painters,
                                    const PixelTarget& target) {
    Rows groundRows{};
    const QImage& ground = timeGround(frame, painters, groundRows);
    const GroundInputs groundInputs{frame.background, frame.references};
    // Painted again (an overlay, a band of the traces): from now on from an image, one copy.
    if (persistence_.holds(groundInputs, *frame.persistence) ||
        persistence_.wasLaid(groundInputs, *frame.persistence) || !target.holds(ground))
        return false;
    for (CachedCurve& curve : curveCache_)
        curve.used = false;
    // A curve that goes back in x needs Qt's stroker, on the image.
    if (!drawPersistence(frame, 1, false) || !drawPersistence(frame, 2, false)) {
        pendingCurves_.clear();
        return false;
    }
    target.copyRows(ground, rowsOf(groundRows));
    target.blendCoverages(ground, takePendingCurves());
    persistence_.laid = {groundInputs, *frame.persistence};
    ++drawn_.persistence;
    std::erase_if(curveCache_, [](const CachedCurve& curve) { return !curve.used; });
    return true;
}

QRect ChartLayers::spectrumShapes(const ChartFrame& frame, SpectrumShapes& shapes) {
    const SpectrumInputs& in = *frame.spectrum;
    const qreal dpr = frame.background.dpr;
    for (std::size_t channel = 0; channel < 2; ++channel) {
        shapes.painterPoints[channel].clear();
        shapes.points[channel].clear();
        for (const QPointF& v : in.spectra[channel]) {
            shapes.painterPoints[channel].push_back(frame.geometry.toPx(v.x(), v.y()));
            shapes.points[channel].push_back(shapes.painterPoints[channel].back() * dpr);
        }
        shapes.colors[channel] = in.colors[channel];
        QColor fill = in.colors[channel];
        fill.setAlphaF(0.1f);
        shapes.areas[channel] = {shapes.points[channel], fill};
        // The line at 80 % over its area.
        spectrumLines_[channel] =
            shapes.points[channel].size() >= 2 && isRising(shapes.points[channel]);
    }
    return plotPixels(frame);
}

const QImage& ChartLayers::spectrumBase(const ChartFrame& frame, const LayerPainters& painters,
                                        Rows& rows) {
    const QImage& ground = background(frame.background, painters);
    const GroundInputs groundInputs{frame.background, std::nullopt};
    GroundCopy& copy = spectrum_.copy;
    rows = {&copy.image, {}, &copy};
    // Repaints for other reasons (an overlay, a dialog moving over the chart) reuse the image.
    if (spectrum_.holds(groundInputs, *frame.spectrum))
        return copy.image;
    spectrum_.inputs = frame.spectrum;
    ++drawn_.spectrum;
    SpectrumShapes shapes;
    const QRect clip = spectrumShapes(frame, shapes);
    const double bottom = frame.geometry.rect.bottom() * frame.background.dpr;
    const std::span<const int> runs = background_.rows;
    // Both areas in one pass over the ground's pixels; the rest of the last spectrum is wiped.
    copy.restore(ground, groundInputs, runs, [&](QImage& image) {
        return fillUnderRisingPolylines(image, ground, shapes.areas, bottom, clip, runs);
    });
    for (std::size_t channel = 0; channel < 2; ++channel)
        if (spectrumLines_[channel])
            copy.touched |=
                strokeRisingPolyline(copy.image, shapes.points[channel], shapes.colors[channel],
                                     0.8, frame.spectrum->thickness * frame.background.dpr, clip);
    return copy.image;
}

bool ChartLayers::layNewSpectrum(const ChartFrame& frame, const LayerPainters& painters,
                                 const PixelTarget& target) {
    const QImage& ground = background(frame.background, painters);
    const GroundInputs groundInputs{frame.background, std::nullopt};
    // Painted again (an overlay): from now on from an image, one copy.
    if (spectrum_.holds(groundInputs, *frame.spectrum) ||
        spectrum_.wasLaid(groundInputs, *frame.spectrum))
        return false;
    SpectrumShapes shapes;
    const QRect clip = spectrumShapes(frame, shapes);
    const std::optional<QRect> remade =
        target.fillUnderRisingPolylines(ground, background_.rows, shapes.areas,
                                        frame.geometry.rect.bottom() * frame.background.dpr, clip);
    if (!remade)
        return false;
    // The rows above and below the areas are the background's.
    rowsOf({&ground, background_.rows, nullptr});
    for (int y = std::max(remade->top(), 0); y <= std::min(remade->bottom(), ground.height() - 1);
         ++y)
        baseRows_[static_cast<std::size_t>(y)] = nullptr;
    target.copyRows(ground, baseRows_);
    spectrum_.laid = {groundInputs, *frame.spectrum};
    ++drawn_.spectrum;
    PixelTarget lines = target;
    lines.clipTo(frame.geometry.rect);
    for (std::size_t channel = 0; channel < 2; ++channel)
        if (spectrumLines_[channel])
            lines.strokeRisingPolyline(shapes.painterPoints[channel], shapes.colors[channel], 0.8,
                                       frame.spectrum->thickness);
    return true;
}

} // namespace vesk
