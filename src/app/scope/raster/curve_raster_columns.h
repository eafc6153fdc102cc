#pragma once

// The rasteriser's walk over the pixel columns of a curve, shared by its fast kernels
// (curve_raster.cpp) and their plain versions (curve_raster_plain.cpp), so that both shade exactly
// the same columns and rows from exactly the same segment coordinates. Not for other code.

#include "scope/raster/curve_raster.h"

#include <QImage>
#include <QPointF>
#include <QRect>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vesk::raster {

// y of the segment a-b at x (a.x <= x <= b.x).
inline double yAt(const QPointF& a, const QPointF& b, double x) {
    const double dx = b.x() - a.x();
    if (dx <= 0)
        return a.y();
    return a.y() + (b.y() - a.y()) * (x - a.x()) / dx;
}

// The integer at or below (above) v, for the pixel coordinates of a curve; values far outside
// any image are held at a billion.
inline int floorToInt(double v) {
    v = std::clamp(v, -1e9, 1e9);
    const int i = static_cast<int>(v);
    return i - (v < i ? 1 : 0);
}
inline int ceilToInt(double v) {
    v = std::clamp(v, -1e9, 1e9);
    const int i = static_cast<int>(v);
    return i + (v > i ? 1 : 0);
}

// Whether the rasteriser may lay pixels on the image: 32-bit pixels it can blend without a
// conversion, rows without padding.
inline bool blendable(const QImage& image) {
    return (image.format() == QImage::Format_ARGB32_Premultiplied ||
            image.format() == QImage::Format_RGB32) &&
           image.bytesPerLine() == image.width() * 4;
}

// One segment near a pixel column, in the column's own coordinates (x from the column's centre,
// y from its first row's centre), so that single precision is exact enough: the distance from
// the pixel centre (0, j) is that from the nearest point at t = clamp(base + j k, 0, 1).
struct LocalSegment {
    float ax, ay, dx, dy, base, k;
};

// Walks the pixel columns a rising polyline reaches, calling column(column, row, rows, segments,
// count, edge) with the segments that reach it in its own coordinates (see LocalSegment) and the
// rows they may cover from `row`; it answers the first and last rows it covered (from `row`), if
// any. Answers the rectangle around all of them.
template <class Column>
QRect rasterize(QSize size, std::span<const QPointF> pts, double width, const QRect& clipRect,
                Column&& column) {
    const std::size_t n = pts.size();
    if (n < 2 || !(width > 0) || !isRising(pts))
        return {};
    const QRect clip = clipRect.intersected(QRect(QPoint(), size));
    if (clip.isEmpty())
        return {};

    const double r = width / 2;
    const double edge = r + 0.5; // the half width and the half pixel of antialiasing
    const double reach = edge;

    const int firstColumn = std::max(clip.left(), floorToInt(pts.front().x() - reach));
    const int lastColumn = std::min(clip.right(), ceilToInt(pts.back().x() + reach));
    int top = std::numeric_limits<int>::max();
    int bottom = std::numeric_limits<int>::min();
    // What each segment needs in every column it reaches, worked out once.
    struct Prepared {
        double dx, dy, slope, inverse; // slope 0 upright, inverse 1 / length² (0 for a point)
    };
    std::vector<Prepared> prepared(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double dx = pts[i + 1].x() - pts[i].x(), dy = pts[i + 1].y() - pts[i].y();
        const double lengthSquared = dx * dx + dy * dy;
        prepared[i] = {dx, dy, dx > 0 ? dy / dx : 0, lengthSquared > 0 ? 1 / lengthSquared : 0};
    }
    std::size_t s0 = 0; // first segment that may reach the column
    std::size_t s1 = 0; // one past the last
    std::vector<LocalSegment> local;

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
            const Prepared& g = prepared[s];
            // The segment's y where it enters and leaves the columns within reach.
            const double y0 = g.dx > 0 ? a.y() + g.slope * (std::max(a.x(), left) - a.x()) : a.y();
            const double y1 =
                g.dx > 0 ? a.y() + g.slope * (std::min(a.x() + g.dx, right) - a.x()) : a.y() + g.dy;
            ylo = std::min({ylo, y0, y1});
            yhi = std::max({yhi, y0, y1});
        }
        const int rowFrom = std::max(clip.top(), floorToInt(ylo - reach));
        const int rowTo = std::min(clip.bottom(), ceilToInt(yhi + reach));
        if (rowFrom > rowTo)
            continue;
        const double cy = rowFrom + 0.5;
        local.clear();
        for (std::size_t s = s0; s < s1; ++s) {
            const Prepared& g = prepared[s];
            const double ax = pts[s].x() - cx, ay = pts[s].y() - cy;
            local.push_back({static_cast<float>(ax), static_cast<float>(ay),
                             static_cast<float>(g.dx), static_cast<float>(g.dy),
                             static_cast<float>(-(ax * g.dx + ay * g.dy) * g.inverse),
                             static_cast<float>(g.dy * g.inverse)});
        }
        // The rows it covered, counted from rowFrom, if any.
        const std::optional<std::pair<int, int>> covered = column(
            c, rowFrom, rowTo - rowFrom + 1, local.data(), local.size(), static_cast<float>(edge));
        if (!covered)
            continue;
        top = std::min(top, rowFrom + covered->first);
        bottom = std::max(bottom, rowFrom + covered->second);
    }
    if (top > bottom)
        return {};
    return QRect(QPoint(firstColumn, top), QPoint(lastColumn, bottom));
}

// The pixels of a rising polyline with their coverage levels, from levels(segments, count, rows,
// edge, out), which writes the levels (0..255) of a column's `rows` pixels and may write up to
// three more.
template <class Levels>
CurveCoverage coverageOf(QSize size, std::span<const QPointF> pts, double width, const QRect& clip,
                         Levels&& columnLevels) {
    CurveCoverage out;
    // About the stroke's width and a little more per column on flat stretches; steep ones grow it.
    const auto columns = static_cast<std::size_t>(std::max(clip.width(), 0));
    out.index.resize(std::min<std::size_t>(columns, 8192) * 8);
    out.coverage.resize(out.index.size());
    const qsizetype stride = size.width();
    std::vector<quint8> levels;
    // The lists are written through their ends and cut to what was written at the end: a
    // column's pixels are many and a push_back each would check for room every time.
    std::size_t used = 0;
    out.rows =
        rasterize(size, pts, width, clip,
                  [&](int c, int row, int rows, const LocalSegment* segments, std::size_t count,
                      float edge) -> std::optional<std::pair<int, int>> {
                      while (static_cast<int>(out.bands.size()) <= c / CurveCoverage::bandWidth)
                          out.bands.push_back(static_cast<quint32>(used));
                      levels.resize(static_cast<std::size_t>(rows) + 4);
                      columnLevels(segments, count, rows, edge, levels.data());
                      if (out.index.size() < used + static_cast<std::size_t>(rows)) {
                          const std::size_t room =
                              std::max(2 * out.index.size(), used + static_cast<std::size_t>(rows));
                          out.index.resize(room);
                          out.coverage.resize(room);
                      }
                      quint32* index = out.index.data() + used;
                      quint8* coverage = out.coverage.data() + used;
                      int first = -1, last = -1;
                      auto at = static_cast<quint32>(row * stride + c);
                      for (int j = 0; j < rows; ++j, at += static_cast<quint32>(stride)) {
                          const quint8 level = levels[static_cast<std::size_t>(j)];
                          if (level == 0)
                              continue; // beyond the antialiased edge: untouched
                          *index++ = at;
                          *coverage++ = level;
                          first = first < 0 ? j : first;
                          last = j;
                      }
                      used = static_cast<std::size_t>(index - out.index.data());
                      if (first < 0)
                          return std::nullopt;
                      return std::pair{first, last};
                  });
    out.index.resize(used);
    out.coverage.resize(used);
    const int bandCount = (size.width() + CurveCoverage::bandWidth - 1) / CurveCoverage::bandWidth;
    while (static_cast<int>(out.bands.size()) <= bandCount)
        out.bands.push_back(static_cast<quint32>(out.index.size()));
    return out;
}

} // namespace vesk::raster
