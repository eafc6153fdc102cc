#include "scope/curve_raster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

QRect strokeRisingPolyline(QImage& image, std::span<const QPointF> pts, const QColor& color,
                           double opacity, double width, const QRect& clipRect) {
    const std::size_t n = pts.size();
    if (n < 2 || !(width > 0) || !(opacity > 0) || !isRising(pts))
        return {};
    if (image.format() != QImage::Format_ARGB32_Premultiplied &&
        image.format() != QImage::Format_RGB32)
        return {};
    const QRect clip = clipRect.intersected(image.rect());
    if (clip.isEmpty())
        return {};

    const double r = width / 2;
    const double edge = r + 0.5; // the half width and the half pixel of antialiasing
    const double edgeSquared = edge * edge;
    const double reach = edge;
    const double alpha = std::clamp(opacity * color.alphaF(), 0.0, 1.0);
    const double red = color.red(), green = color.green(), blue = color.blue();
    const bool opaqueImage = image.format() == QImage::Format_RGB32;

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
    const auto stride = image.bytesPerLine() / 4;
    auto* const bits = reinterpret_cast<QRgb*>(image.bits());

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
            if (x0 > x1) {
                // Only the segment's rounded end reaches this column.
                const QPointF& end = b.x() < left ? b : a;
                ylo = std::min(ylo, end.y());
                yhi = std::max(yhi, end.y());
                continue;
            }
            const double y0 = a.x() == b.x() ? a.y() : yAt(a, b, x0);
            const double y1 = a.x() == b.x() ? b.y() : yAt(a, b, x1);
            ylo = std::min({ylo, y0, y1});
            yhi = std::max({yhi, y0, y1});
        }
        if (!std::isfinite(ylo))
            continue;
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
            const double coverage = std::min(r + 0.5 - std::sqrt(best), 1.0);
            const double a = alpha * coverage;
            QRgb& pixel = bits[static_cast<qsizetype>(y) * stride + c];
            const double keep = 1 - a;
            const int outA = opaqueImage ? 255 : static_cast<int>(255 * a + qAlpha(pixel) * keep + 0.5);
            pixel = qRgba(static_cast<int>(red * a + qRed(pixel) * keep + 0.5),
                          static_cast<int>(green * a + qGreen(pixel) * keep + 0.5),
                          static_cast<int>(blue * a + qBlue(pixel) * keep + 0.5), outA);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (top > bottom)
        return {};
    return QRect(QPoint(firstColumn, top), QPoint(lastColumn, bottom));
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
    for (int row = top; row <= lastRow; ++row) {
        QRgb* line = bits + static_cast<qsizetype>(row) * stride + firstColumn;
        const int* columnTop = tops.data();
        for (int i = 0; i < width; ++i) {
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
