#include "scope/raster/pixel_target.h"

#include "scope/raster/curve_raster.h"

#include <QColor>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstring>

namespace vesk {

std::optional<PixelTarget> PixelTarget::of(QPainter& painter, const QRectF& clip) {
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return std::nullopt;
    auto* image = static_cast<QImage*>(engine->paintDevice());
    if ((image->format() != QImage::Format_RGB32 &&
         image->format() != QImage::Format_ARGB32_Premultiplied) ||
        image->bytesPerLine() != image->width() * 4 || !image->isDetached() ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    // A mirrored painter would turn a rising polyline into a falling one.
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale || transform.m11() != transform.m22() ||
        !(transform.m11() > 0))
        return std::nullopt;
    QRect area = transform.mapRect(clip).toAlignedRect().intersected(image->rect());
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) {
        if (system.rectCount() != 1)
            return std::nullopt;
        area &= system.boundingRect();
    }
    return PixelTarget(image, transform, area);
}

void PixelTarget::clipTo(const QRectF& rect) {
    clip_ &= transform_.mapRect(rect).toAlignedRect();
}

bool PixelTarget::copyRows(const QImage& base, std::span<const int> rowSource) const {
    std::vector<const uchar*> rows(static_cast<std::size_t>(std::max(base.height(), 0)));
    const bool repeats = rowSource.size() == rows.size();
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = base.constScanLine(repeats ? rowSource[y] : static_cast<int>(y));
    return copyRows(base, std::span<const uchar* const>(rows));
}

bool PixelTarget::copyRows(const QImage& base, std::span<const uchar* const> rows) const {
    const QPoint origin(static_cast<int>(transform_.dx()), static_cast<int>(transform_.dy()));
    if (transform_.m11() != base.devicePixelRatio() || transform_.dx() != origin.x() ||
        transform_.dy() != origin.y() ||
        (base.format() != image_->format() && base.format() != QImage::Format_RGB32))
        return false;
    const QRect source = clip_.translated(-origin).intersected(base.rect());
    const auto bytes = static_cast<std::size_t>(source.width()) * 4;
    const bool named = rows.size() == static_cast<std::size_t>(base.height());
    for (int y = source.top(); y <= source.bottom(); ++y) {
        const uchar* from = named ? rows[static_cast<std::size_t>(y)] : base.constScanLine(y);
        if (!from)
            continue;
        std::memcpy(image_->scanLine(y + origin.y()) + (source.left() + origin.x()) * 4,
                    from + source.left() * 4, bytes);
    }
    return true;
}

GroundRows GroundRows::of(const QImage& image) {
    GroundRows ground{image.size(), image.devicePixelRatio(), image.format(), {}, {}};
    if (image.isNull() || image.depth() != 32)
        return ground;
    const std::vector<int> runs = PixelTarget::repeatedRows(image);
    const auto width = static_cast<std::size_t>(image.width());
    ground.rows.resize(runs.size());
    for (std::size_t y = 0; y < runs.size(); ++y) {
        const auto* line =
            reinterpret_cast<const quint32*>(image.constScanLine(static_cast<int>(y)));
        // A row starting a run is compared with the distinct rows kept so far (a handful).
        int found = -1;
        if (runs[y] != static_cast<int>(y)) {
            found = ground.rows[static_cast<std::size_t>(runs[y])];
        } else {
            const std::size_t kept = ground.pixels.size() / std::max<std::size_t>(width, 1);
            for (std::size_t k = 0; k < kept && found < 0; ++k)
                if (std::memcmp(ground.pixels.data() + k * width, line, width * 4) == 0)
                    found = static_cast<int>(k);
            if (found < 0) {
                found = static_cast<int>(kept);
                ground.pixels.insert(ground.pixels.end(), line, line + width);
            }
        }
        ground.rows[y] = found;
    }
    return ground;
}

bool PixelTarget::layGround(const GroundRows& ground, std::span<const QRect> pieces) const {
    const QPoint origin(static_cast<int>(transform_.dx()), static_cast<int>(transform_.dy()));
    if (ground.rows.empty() || transform_.m11() != ground.dpr || transform_.dx() != origin.x() ||
        transform_.dy() != origin.y() ||
        (ground.format != image_->format() && ground.format != QImage::Format_RGB32))
        return false;
    const QRect area = clip_.translated(-origin).intersected(QRect(QPoint(), ground.size));
    // The pieces are many and small: the image's pixels are found once, not per row of each.
    uchar* const bits = image_->bits();
    const auto stride = static_cast<std::size_t>(image_->bytesPerLine());
    for (const QRect& piece : pieces) {
        const QRect rect = piece.intersected(area);
        if (rect.isEmpty())
            continue;
        const auto bytes = static_cast<std::size_t>(rect.width()) * 4;
        uchar* line = bits + static_cast<std::size_t>(rect.top() + origin.y()) * stride +
                      static_cast<std::size_t>(rect.left() + origin.x()) * 4;
        for (int y = rect.top(); y <= rect.bottom(); ++y, line += stride)
            std::memcpy(line, ground.row(y) + rect.left(), bytes);
    }
    return true;
}

bool PixelTarget::holds(const QImage& base) const {
    const QPoint origin(static_cast<int>(transform_.dx()), static_cast<int>(transform_.dy()));
    return transform_.m11() == base.devicePixelRatio() && transform_.dx() == origin.x() &&
           transform_.dy() == origin.y() && base.format() == image_->format() &&
           clip_.contains(QRect(origin, base.size()));
}

bool PixelTarget::blendCoverages(const QImage& base, std::span<const CoverageLayer> layers) const {
    if (!holds(base))
        return false;
    vesk::blendCoverages(
        *image_, QPoint(static_cast<int>(transform_.dx()), static_cast<int>(transform_.dy())),
        base.size(), layers);
    return true;
}

std::optional<QRect> PixelTarget::fillUnderRisingPolylines(const QImage& ground,
                                                           std::span<const int> groundRuns,
                                                           std::span<const AreaUnder> areas,
                                                           double bottom, const QRect& clip) const {
    const QPoint origin(static_cast<int>(transform_.dx()), static_cast<int>(transform_.dy()));
    if (transform_.m11() != ground.devicePixelRatio() || transform_.dx() != origin.x() ||
        transform_.dy() != origin.y() || ground.format() != image_->format())
        return std::nullopt;
    return vesk::fillUnderRisingPolylines(*image_, origin, clip_, ground, areas, bottom, clip,
                                          groundRuns);
}

bool PixelTarget::strokeRisingPolyline(std::span<const QPointF> points, const QColor& color,
                                       double opacity, double width) {
    if (!isRising(points))
        return false;
    mapped_.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        mapped_[i] = transform_.map(points[i]);
    vesk::strokeRisingPolyline(*image_, mapped_, color, opacity, width * transform_.m11(), clip_);
    return true;
}

std::vector<int> PixelTarget::repeatedRows(const QImage& image) {
    std::vector<int> rows(static_cast<std::size_t>(std::max(image.height(), 0)));
    const auto bytes = static_cast<std::size_t>(image.bytesPerLine());
    for (int y = 0; y < image.height(); ++y)
        rows[static_cast<std::size_t>(y)] =
            y > 0 && std::memcmp(image.constScanLine(y), image.constScanLine(y - 1), bytes) == 0
                ? rows[static_cast<std::size_t>(y - 1)]
                : y;
    return rows;
}

std::vector<int> PixelTarget::repeatedRows(const QImage& image, std::span<const int> groundRuns,
                                           const QRect& touched) {
    const auto height = static_cast<std::size_t>(std::max(image.height(), 0));
    if (groundRuns.size() != height)
        return repeatedRows(image);
    std::vector<int> rows(height);
    const auto bytes = static_cast<std::size_t>(image.bytesPerLine());
    const auto drawnOn = [&](int y) { return y >= touched.top() && y <= touched.bottom(); };
    for (int y = 0; y < image.height(); ++y) {
        const auto at = static_cast<std::size_t>(y);
        if (y == 0) {
            rows[at] = 0;
            continue;
        }
        // Two rows of the ground are equal when they are in one run.
        const bool same =
            drawnOn(y) || drawnOn(y - 1)
                ? std::memcmp(image.constScanLine(y), image.constScanLine(y - 1), bytes) == 0
                : groundRuns[at] == groundRuns[at - 1];
        rows[at] = same ? rows[at - 1] : y;
    }
    return rows;
}

} // namespace vesk
