#pragma once

// The rasteriser's kernels written plainly: one pixel and one colour channel at a time, no
// processor-specific instructions, no tables made in advance. They give the same pixels, to the
// bit, as the fast kernels of curve_raster.h that the chart uses (the tests compare the two on
// random curves), and stand in for them on processors without SSE2. Only the tests and
// curve_raster.cpp include this.

#include "scope/raster/curve_raster.h"

namespace vesk::plain {

CurveCoverage rasterizeRisingPolyline(QSize size, std::span<const QPointF> points, double width,
                                      const QRect& clip);
void blendCoverage(QImage& image, const CurveCoverage& curve, const QColor& color, double opacity);
QRect strokeRisingPolyline(QImage& image, std::span<const QPointF> points, const QColor& color,
                           double opacity, double width, const QRect& clip);
QRect fillUnderRisingPolylines(QImage& image, const QImage& ground,
                               std::span<const AreaUnder> areas, double bottom, const QRect& clip);

} // namespace vesk::plain
