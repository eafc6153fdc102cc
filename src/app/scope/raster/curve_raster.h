#pragma once

// A fast antialiased stroke for the chart's curves. Qt's raster engine strokes a wide
// antialiased line as a filled outline, which costs about a millisecond per persistence curve at
// 1920 pixels; a trace of the time display never goes back in x, so each pixel column only has to
// look at the few segments that reach it and shade the pixels near them by their distance.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>

#include <span>
#include <vector>

namespace vesk {

// Where a stroked curve lies: the pixels it touches (row x width + column) and how much of each
// it covers (1..255), in column order, and the rectangle around them.
struct CurveCoverage {
    // Columns per band of `bands`.
    static constexpr int bandWidth = 64;

    std::vector<quint32> index;
    std::vector<quint8> coverage;
    QRect rows;
    // Where each band of `bandWidth` columns of the image begins in the lists, and one past the
    // last; a band's pixels are those up to the next band's start.
    std::vector<quint32> bands;
};

// The pixels of an image of `size` that a polyline whose x never decreases covers when stroked
// `width` pixels wide with round ends and joins, within `clip`; nothing for a polyline that goes
// back in x.
CurveCoverage rasterizeRisingPolyline(QSize size, std::span<const QPointF> points, double width,
                                      const QRect& clip);
// Lays a rasterised curve over an image of its size (ARGB32 premultiplied or RGB32) in `color`
// at `opacity`.
void blendCoverage(QImage& image, const CurveCoverage& curve, const QColor& color, double opacity);

// One of several curves laid together.
struct CoverageLayer {
    const CurveCoverage* curve;
    QColor color;
    double opacity;
};
// Lays the curves over the image in order, as blendCoverage one after the other would (the same
// pixels), but a band of columns at a time: each band's pixels are fetched from memory once for
// all the curves, instead of once per curve when the image is larger than the processor's cache.
void blendCoverages(QImage& image, std::span<const CoverageLayer> layers);
// The same with the curves made for an image of `size` whose corner lies at `at` in the image
// (the chart in a window); nothing is laid unless they were made for images of that width.
void blendCoverages(QImage& image, QPoint at, QSize size, std::span<const CoverageLayer> layers);

// Both at once. Lays a polyline whose x never decreases over the image (ARGB32 premultiplied or
// RGB32), `width` pixels wide with round ends and joins, in `color` at `opacity`, within `clip`.
// Answers the rows it touched (empty when none). A polyline that goes back in x is not drawn: the
// caller strokes it another way.
QRect strokeRisingPolyline(QImage& image, std::span<const QPointF> points, const QColor& color,
                           double opacity, double width, const QRect& clip);

// A translucent area under a polyline whose x never decreases.
struct AreaUnder {
    std::span<const QPointF> points;
    QColor color; // with its alpha
};

// Lays the areas, in order, between their polylines and the row `bottom` over the ground's pixels
// into the image (both ARGB32 premultiplied or RGB32, of one size; the image may be the ground
// itself), one pixel column at a time, without antialiasing (the polylines are stroked over the
// upper edges), in one pass over the pixels however many areas there are. Every row from the
// highest area's top to the bottom is remade whole from the ground; answers the rectangle of
// those rows and of the areas' columns (empty when there was nothing to lay). An area whose
// polyline goes back in x is left out. `groundRows`, when it has an entry per row of the ground
// (see PixelTarget::repeatedRows), tells which rows repeat the one above, so that they need not be
// compared.
QRect fillUnderRisingPolylines(QImage& image, const QImage& ground,
                               std::span<const AreaUnder> areas, double bottom, const QRect& clip,
                               std::span<const int> groundRows = {});
// The same into a larger image (of the ground's format), the ground's corner at `at` in it,
// writing only within `writable` (in the image's pixels); the rows are remade whole within it.
// `areas`, `bottom` and `clip` are in the ground's pixels, and so is the rectangle answered.
QRect fillUnderRisingPolylines(QImage& image, QPoint at, const QRect& writable,
                               const QImage& ground, std::span<const AreaUnder> areas,
                               double bottom, const QRect& clip,
                               std::span<const int> groundRows = {});

// Whether the points' x never decreases.
bool isRising(std::span<const QPointF> points);

} // namespace vesk
