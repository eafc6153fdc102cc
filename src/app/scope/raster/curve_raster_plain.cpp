#include "scope/raster/curve_raster_plain.h"

#include "scope/raster/curve_raster_columns.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vesk::plain {

using raster::LocalSegment;

namespace {

// Coverage (0..1) of the pixel in row j of a column: 1 within the half width of the nearest
// segment, falling to 0 over the next pixel.
float coverageAt(const LocalSegment* segments, std::size_t count, int j, float edge) {
    const float py = static_cast<float>(j);
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t s = 0; s < count; ++s) {
        const LocalSegment& g = segments[s];
        const float t = std::clamp(g.base + py * g.k, 0.0f, 1.0f);
        const float ex = g.ax + t * g.dx;
        const float ey = g.ay + t * g.dy - py;
        best = std::min(best, ex * ex + ey * ey);
    }
    return std::clamp(edge - std::sqrt(best), 0.0f, 1.0f);
}

// An opaque colour laid over a pixel by `weight` out of 256, one channel at a time.
QRgb mix(QRgb pixel, QRgb color, quint32 weight) {
    const quint32 keep = 256 - weight;
    QRgb out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const quint32 under = (pixel >> shift) & 0xffu;
        const quint32 over = (color >> shift) & 0xffu;
        out |= ((under * keep + over * weight) >> 8) << shift;
    }
    return out;
}

QRgb opaque(const QColor& color) {
    return qRgb(color.red(), color.green(), color.blue());
}

} // namespace

CurveCoverage rasterizeRisingPolyline(QSize size, std::span<const QPointF> pts, double width,
                                      const QRect& clip) {
    return raster::coverageOf(
        size, pts, width, clip,
        [](const LocalSegment* segments, std::size_t count, int rows, float edge, quint8* levels) {
            for (int j = 0; j < rows; ++j)
                levels[j] =
                    static_cast<quint8>(coverageAt(segments, count, j, edge) * 255.0f + 0.5f);
        });
}

void blendCoverage(QImage& image, const CurveCoverage& curve, const QColor& color, double opacity) {
    if (curve.index.empty() || !(opacity > 0) || !raster::blendable(image) ||
        !image.rect().contains(curve.rows))
        return;
    const double alpha = std::clamp(opacity * color.alphaF(), 0.0, 1.0);
    const QRgb over = opaque(color);
    auto* const bits = reinterpret_cast<QRgb*>(image.bits());
    for (std::size_t i = 0; i < curve.index.size(); ++i) {
        const int level = curve.coverage[i];
        const auto weight = static_cast<quint32>(level * (alpha / 255 * 256) + 0.5);
        QRgb& pixel = bits[curve.index[i]];
        pixel = mix(pixel, over, weight);
    }
}

QRect strokeRisingPolyline(QImage& image, std::span<const QPointF> pts, const QColor& color,
                           double opacity, double width, const QRect& clip) {
    if (!(opacity > 0) || !raster::blendable(image))
        return {};
    auto* const bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.width();
    const auto weightScale =
        static_cast<float>(std::clamp(opacity * color.alphaF(), 0.0, 1.0) * 256);
    const QRgb over = opaque(color);
    return raster::rasterize(
        image.size(), pts, width, clip,
        [&](int c, int row, int rows, const LocalSegment* segments, std::size_t count,
            float edge) -> std::optional<std::pair<int, int>> {
            std::optional<std::pair<int, int>> covered;
            for (int j = 0; j < rows; ++j) {
                const float coverage = coverageAt(segments, count, j, edge);
                const auto weight = static_cast<quint32>(coverage * weightScale + 0.5f);
                if (weight == 0)
                    continue;
                QRgb& pixel = bits[(row + j) * stride + c];
                pixel = mix(pixel, over, weight);
                covered = std::pair{covered ? covered->first : j, j};
            }
            return covered;
        });
}

QRect fillUnderRisingPolylines(QImage& image, const QImage& ground,
                               std::span<const AreaUnder> areas, double bottom,
                               const QRect& clipRect) {
    if (!raster::blendable(image) || ground.size() != image.size() ||
        ground.format() != image.format())
        return {};
    const QRect clip = clipRect.intersected(image.rect());
    if (clip.isEmpty())
        return {};
    const int lastRow = std::min(clip.bottom(), static_cast<int>(std::lround(bottom)) - 1);

    // Per area that is laid: its colour, its weight out of 256, and per column of the image the
    // row where it begins (none outside its columns and the clip).
    struct Area {
        QRgb color;
        quint32 weight;
        std::vector<int> tops;
    };
    constexpr int none = std::numeric_limits<int>::max();
    std::vector<Area> laid;
    int top = none, left = none, right = std::numeric_limits<int>::min();
    for (const AreaUnder& area : areas) {
        const auto& pts = area.points;
        if (pts.size() < 2 || !isRising(pts) || area.color.alpha() == 0)
            continue;
        Area a{opaque(area.color), static_cast<quint32>(std::lround(area.color.alphaF() * 256)),
               std::vector<int>(static_cast<std::size_t>(image.width()), none)};
        bool any = false;
        // A column belongs to the area when its left edge lies from the first point's x to
        // before the last one's; the area begins at the polyline's row at the column's centre.
        for (int x = clip.left(); x <= clip.right(); ++x) {
            if (!(x >= pts.front().x() && x < pts.back().x()))
                continue;
            const double cx = x + 0.5;
            // The last segment that starts at or before the centre (the first one if none does).
            std::size_t s = 0;
            while (s + 2 < pts.size() && pts[s + 1].x() <= cx)
                ++s;
            const double y =
                raster::yAt(pts[s], pts[s + 1], std::clamp(cx, pts[s].x(), pts[s + 1].x()));
            const int from = std::max(clip.top(), static_cast<int>(std::lround(y)));
            a.tops[static_cast<std::size_t>(x)] = from;
            top = std::min(top, from);
            left = std::min(left, x);
            right = std::max(right, x);
            any = true;
        }
        if (any)
            laid.push_back(std::move(a));
    }
    if (laid.empty() || top > lastRow)
        return {};

    // Every row from the highest top to the bottom is remade whole: the ground, and the areas
    // over it in order where they reach.
    auto* const bits = reinterpret_cast<QRgb*>(image.bits());
    const auto* const groundBits = reinterpret_cast<const QRgb*>(ground.constBits());
    for (int row = top; row <= lastRow; ++row)
        for (int x = 0; x < image.width(); ++x) {
            const qsizetype at = static_cast<qsizetype>(row) * image.width() + x;
            QRgb pixel = groundBits[at];
            for (const Area& a : laid)
                if (row >= a.tops[static_cast<std::size_t>(x)])
                    pixel = mix(pixel, a.color, a.weight);
            bits[at] = pixel;
        }
    return QRect(QPoint(left, top), QPoint(right, lastRow));
}

} // namespace vesk::plain
