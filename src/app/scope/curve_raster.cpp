#include "scope/curve_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk {

bool isRising(std::span<const QPointF> points) {
    for (std::size_t i = 1; i < points.size(); ++i)
        if (!(points[i].x() >= points[i - 1].x()))
            return false;
    return true;
}

namespace {

// One segment, prepared once for the many pixels near it.
struct Segment {
    double ax, ay, dx, dy;
    double inverseLength; // 1 / (dx² + dy²), 0 for a point
    double top, bottom;   // the rows it can reach: its y-range widened by the reach

    Segment(const QPointF& a, const QPointF& b, double reach)
        : ax(a.x()), ay(a.y()), dx(b.x() - a.x()), dy(b.y() - a.y()),
          inverseLength(dx * dx + dy * dy > 0 ? 1 / (dx * dx + dy * dy) : 0),
          top(std::min(a.y(), b.y()) - reach), bottom(std::max(a.y(), b.y()) + reach) {}

    // Squared distance from (px, py).
    double distanceSquared(double px, double py) const {
        const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) * inverseLength, 0.0, 1.0);
        const double ex = ax + t * dx - px;
        const double ey = ay + t * dy - py;
        return ex * ex + ey * ey;
    }
};

// y of the segment a-b at x (a.x <= x <= b.x).
inline double yAt(const QPointF& a, const QPointF& b, double x) {
    const double dx = b.x() - a.x();
    if (dx <= 0)
        return a.y();
    return a.y() + (b.y() - a.y()) * (x - a.x()) / dx;
}

} // namespace

CurveCoverage rasterizeRisingPolyline(QSize size, std::span<const QPointF> pts, double width,
                                      const QRect& clipRect) {
    CurveCoverage out;
    const std::size_t n = pts.size();
    if (n < 2 || !(width > 0) || !isRising(pts))
        return out;
    const QRect clip = clipRect.intersected(QRect(QPoint(), size));
    if (clip.isEmpty())
        return out;

    const double r = width / 2;
    const double edge = r + 0.5; // the half width and the half pixel of antialiasing
    const double edgeSquared = edge * edge;
    const double reach = edge;

    const int firstColumn = std::max(clip.left(), static_cast<int>(std::floor(pts.front().x() - reach)));
    const int lastColumn = std::min(clip.right(), static_cast<int>(std::ceil(pts.back().x() + reach)));
    int top = std::numeric_limits<int>::max();
    int bottom = std::numeric_limits<int>::min();
    std::size_t s0 = 0; // first segment that may reach the column
    std::size_t s1 = 0; // one past the last
    std::vector<Segment> segments;
    segments.reserve(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        segments.emplace_back(pts[i], pts[i + 1], reach);
    const qsizetype stride = size.width();
    // About the stroke's width and a little more per column on flat stretches; steep ones grow it.
    out.index.reserve(static_cast<std::size_t>(lastColumn - firstColumn + 1) * 8);
    out.coverage.reserve(out.index.capacity());

    for (int c = firstColumn; c <= lastColumn; ++c) {
        const double cx = c + 0.5;
        const double left = cx - reach;
        const double right = cx + reach;
        while (s0 + 1 < n && pts[s0 + 1].x() < left)
            ++s0;
        if (s1 < s0)
            s1 = s0;
        while (s1 + 1 < n && pts[s1].x() <= right)
            ++s1;
        if (s0 >= s1)
            continue;
        double ylo = std::numeric_limits<double>::infinity();
        double yhi = -ylo;
        for (std::size_t s = s0; s < s1; ++s) {
            const QPointF& a = pts[s];
            const QPointF& b = pts[s + 1];
            const double x0 = std::max(a.x(), left);
            const double x1 = std::min(b.x(), right);
            const double y0 = a.x() == b.x() ? a.y() : yAt(a, b, x0);
            const double y1 = a.x() == b.x() ? b.y() : yAt(a, b, x1);
            ylo = std::min({ylo, y0, y1});
            yhi = std::max({yhi, y0, y1});
        }
        const int rowFrom = std::max(clip.top(), static_cast<int>(std::floor(ylo - reach)));
        const int rowTo = std::min(clip.bottom(), static_cast<int>(std::ceil(yhi + reach)));
        for (int y = rowFrom; y <= rowTo; ++y) {
            const double cy = y + 0.5;
            double best = std::numeric_limits<double>::infinity();
            for (std::size_t s = s0; s < s1; ++s) {
                const Segment& segment = segments[s];
                if (cy >= segment.top && cy <= segment.bottom)
                    best = std::min(best, segment.distanceSquared(cx, cy));
            }
            if (best >= edgeSquared)
                continue; // beyond the antialiased edge: untouched
            const double coverage = std::min(edge - std::sqrt(best), 1.0);
            const auto level = static_cast<quint8>(coverage * 255 + 0.5);
            if (level == 0)
                continue;
            out.index.push_back(static_cast<quint32>(y * stride + c));
            out.coverage.push_back(level);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (top <= bottom)
        out.rows = QRect(QPoint(firstColumn, top), QPoint(lastColumn, bottom));
    return out;
}

void blendCoverage(QImage& image, const CurveCoverage& curve, const QColor& color, double opacity) {
    if (curve.index.empty() || !(opacity > 0))
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied &&
        image.format() != QImage::Format_RGB32)
        return;
    if (image.bytesPerLine() != image.width() * 4 || !image.rect().contains(curve.rows))
        return;
    // Fixed point: weights out of 256, two channels per multiplication (red and blue, then
    // alpha and green, each 8 bits apart).
    const double alpha = std::clamp(opacity * color.alphaF(), 0.0, 1.0);
    const quint32 redBlue = (static_cast<quint32>(color.red()) << 16) | static_cast<quint32>(color.blue());
    const quint32 alphaGreen = (255u << 16) | static_cast<quint32>(color.green());
    std::array<quint32, 256> weights;
    const double step = alpha / 255 * 256;
    for (int level = 0; level < 256; ++level)
        weights[level] = static_cast<quint32>(level * step + 0.5);
    auto* const bits = reinterpret_cast<QRgb*>(image.bits());
    const std::size_t count = curve.index.size();
    for (std::size_t i = 0; i < count; ++i) {
        const quint32 weight = weights[curve.coverage[i]];
        const quint32 keep = 256 - weight;
        QRgb& pixel = bits[curve.index[i]];
        const quint32 p = pixel;
        const quint32 rb = (((p & 0x00ff00ffu) * keep + redBlue * weight) >> 8) & 0x00ff00ffu;
        const quint32 ag = (((p >> 8) & 0x00ff00ffu) * keep + alphaGreen * weight) & 0xff00ff00u;
        pixel = rb | ag;
    }
}

QRect strokeRisingPolyline(QImage& image, std::span<const QPointF> pts, const QColor& color,
                           double opacity, double width, const QRect& clip) {
    if (!(opacity > 0))
        return {};
    if (image.format() != QImage::Format_ARGB32_Premultiplied &&
        image.format() != QImage::Format_RGB32)
        return {};
    const CurveCoverage curve = rasterizeRisingPolyline(image.size(), pts, width, clip);
    blendCoverage(image, curve, color, opacity);
    return curve.rows;
}

QRect fillUnderRisingPolyline(QImage& image, std::span<const QPointF> pts, const QColor& color,
                              double bottom, const QRect& clipRect) {
    if (pts.size() < 2 || !isRising(pts) || color.alpha() == 0)
        return {};
    if (image.format() != QImage::Format_ARGB32_Premultiplied &&
        image.format() != QImage::Format_RGB32)
        return {};
    const QRect clip = clipRect.intersected(image.rect());
    if (clip.isEmpty())
        return {};
    // Fixed point: the colour's weight out of 256.
    const quint32 weight = static_cast<quint32>(std::lround(color.alphaF() * 256));
    const quint32 keep = 256 - weight;
    const quint32 red = color.red() * weight, green = color.green() * weight,
                  blue = color.blue() * weight, alpha = 255 * weight;
    const int lastRow = std::min(clip.bottom(), static_cast<int>(std::lround(bottom)) - 1);
    const int firstColumn = std::max(clip.left(), static_cast<int>(std::ceil(pts.front().x())));
    const int lastColumn = std::min(clip.right(), static_cast<int>(std::ceil(pts.back().x())) - 1);
    const auto stride = image.bytesPerLine() / 4;
    auto* const bits = reinterpret_cast<QRgb*>(image.bits());
    if (firstColumn > lastColumn)
        return {};
    // Where each column's area starts, then the rows top to bottom (memory order).
    std::vector<int> tops(static_cast<std::size_t>(lastColumn - firstColumn + 1));
    int top = std::numeric_limits<int>::max();
    std::size_t next = 0;
    for (int x = firstColumn; x <= lastColumn; ++x) {
        const double cx = x + 0.5;
        while (next + 2 < pts.size() && pts[next + 1].x() <= cx)
            ++next;
        const double y =
            yAt(pts[next], pts[next + 1], std::clamp(cx, pts[next].x(), pts[next + 1].x()));
        const int from = std::max(clip.top(), static_cast<int>(std::lround(y)));
        tops[static_cast<std::size_t>(x - firstColumn)] = from;
        top = std::min(top, from);
    }
    // Two channels per multiplication: red and blue, then alpha and green, each 8 bits apart.
    // (An opaque image's alpha stays 255: 255 x weight + 255 x keep = 255 x 256.)
    const quint32 sourceRedBlue = (red << 16) | blue;      // already times the weight
    const quint32 sourceAlphaGreen = (alpha << 16) | green; // likewise
    const int width = lastColumn - firstColumn + 1;
#if defined(__SSE2__)
    // Four pixels at a time, each channel in a 16-bit lane: x keep + source x weight, >> 8.
    const __m128i keepLanes = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i sourceLanes = _mm_setr_epi16(
        static_cast<short>(blue), static_cast<short>(green), static_cast<short>(red),
        static_cast<short>(alpha), static_cast<short>(blue), static_cast<short>(green),
        static_cast<short>(red), static_cast<short>(alpha));
    const __m128i zero = _mm_setzero_si128();
#endif
    for (int row = top; row <= lastRow; ++row) {
        QRgb* line = bits + static_cast<qsizetype>(row) * stride + firstColumn;
        const int* columnTop = tops.data();
        int i = 0;
#if defined(__SSE2__)
        const __m128i rowLanes = _mm_set1_epi32(row);
        for (; i + 4 <= width; i += 4) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
            const auto blend = [&](__m128i half) {
                return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(half, keepLanes), sourceLanes), 8);
            };
            const __m128i blended = _mm_packus_epi16(blend(_mm_unpacklo_epi8(pixels, zero)),
                                                     blend(_mm_unpackhi_epi8(pixels, zero)));
            // Only the columns whose area has begun at this row.
            const __m128i tops4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnTop + i));
            const __m128i inside = _mm_cmpgt_epi32(tops4, rowLanes); // top > row: outside
            const __m128i out = _mm_or_si128(_mm_and_si128(inside, pixels),
                                             _mm_andnot_si128(inside, blended));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), out);
        }
#endif
        for (; i < width; ++i) {
            const quint32 pixel = line[i];
            const quint32 redBlue = (((pixel & 0x00ff00ffu) * keep + sourceRedBlue) >> 8) & 0x00ff00ffu;
            const quint32 alphaGreen = (((pixel >> 8) & 0x00ff00ffu) * keep + sourceAlphaGreen) & 0xff00ff00u;
            const quint32 blended = redBlue | alphaGreen;
            line[i] = row >= columnTop[i] ? blended : pixel;
        }
    }
    if (top > lastRow)
        return {};
    return QRect(QPoint(firstColumn, top), QPoint(lastColumn, lastRow));
}

} // namespace vesk
