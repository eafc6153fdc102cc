#pragma once

// How the chart's pixels get onto the painter's device when it may lay them there itself: the
// base image copied row by row and the curves laid by the rasteriser, instead of going through
// Qt's painting, which composes and strokes them several times slower.

#include "scope/raster/curve_raster.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QTransform>

#include <optional>
#include <span>
#include <vector>

class QColor;
class QPainter;

namespace vesk {

// An image of a whole paint area kept as its few distinct rows (a chart's ground mostly repeats
// the row above: its grid has few lines), and which of them each of its rows is: some kilobytes
// instead of megabytes, and laid from rows that stay in the processor's cache.
struct GroundRows {
    QSize size; // in pixels
    qreal dpr = 1;
    QImage::Format format = QImage::Format_Invalid;
    std::vector<quint32> pixels; // the distinct rows, one after the other
    std::vector<int> rows;       // for each row of the image, the distinct row it is
    static GroundRows of(const QImage& image);
    const quint32* row(int y) const {
        return pixels.data() + static_cast<std::size_t>(rows[static_cast<std::size_t>(y)]) *
                                   static_cast<std::size_t>(size.width());
    }
};

// The image behind a painter, when its pixels may be laid directly: a raster engine on an image
// (the window's backing store when the chart paints on screen, or the image it was asked to paint
// on) of RGB32 or ARGB32 premultiplied pixels without padding, that no one else holds (writing to
// a shared image would copy it first, off screen), painted in the normal composition mode and
// reached from the painter's coordinates by a scale and a shift; and the one rectangle of it that
// may change (the painter's and the window system's clip). Any other target (a printer, a
// picture, a clip of several rectangles) has none and gets Qt's painting.
class PixelTarget {
public:
    // The painter's target, limited to `clip` in the painter's coordinates, or none.
    static std::optional<PixelTarget> of(QPainter& painter, const QRectF& clip);

    // Limits the target further to a rectangle in the painter's coordinates.
    void clipTo(const QRectF& rect);

    // Copies an image of the whole paint area (at the device's scale, its corner at the
    // painter's origin) into the target within its clip, row by row, when it can go there as it
    // is: at the same scale, shifted by whole pixels, in the same format or opaque. `rowSource`,
    // when it has an entry per row of `base` (see repeatedRows), names the row each is copied
    // from. Answers false, copying nothing, when the image needs Qt's painting.
    bool copyRows(const QImage& base, std::span<const int> rowSource = {}) const;
    // The same with the bytes of each row of `base` named (one entry per row): rows equal to
    // the base's, read from wherever they are likeliest to be in the processor's cache; a null
    // entry leaves the target's row as it is.
    bool copyRows(const QImage& base, std::span<const uchar* const> rows) const;

    // Lays the ground's pixels in the pieces (in the ground's pixels, its corner at the painter's
    // origin) within the clip, when it can go there as it is (as for copyRows); else false.
    bool layGround(const GroundRows& ground, std::span<const QRect> pieces) const;

    // Whether an image of the whole paint area may be laid on the target as it is, all of it:
    // at the same scale, shifted by whole pixels, in its format, within the clip.
    bool holds(const QImage& base) const;
    // Lays rasterised curves, made for images of `base`'s size, on the target in order (see
    // blendCoverages in curve_raster.h), when it holds `base`.
    bool blendCoverages(const QImage& base, std::span<const CoverageLayer> layers) const;

    // Lays translucent areas over `ground`, an image of the whole paint area (as for copyRows,
    // in the target's format), straight into the target within its clip, remaking the rows from
    // the highest area down whole (see fillUnderRisingPolylines in curve_raster.h; `areas`,
    // `bottom` and `clip` in the ground's pixels). Answers those rows in the ground's pixels
    // (empty when there was nothing to lay), or none, laying nothing, when the ground cannot go
    // there as it is.
    std::optional<QRect> fillUnderRisingPolylines(const QImage& ground,
                                                  std::span<const int> groundRuns,
                                                  std::span<const AreaUnder> areas, double bottom,
                                                  const QRect& clip) const;

    // Lays a polyline given in the painter's coordinates with the chart's rasteriser (see
    // strokeRisingPolyline in curve_raster.h), `width` in the painter's units. Answers false,
    // laying nothing, for a polyline that goes back in x: the caller strokes it another way.
    bool strokeRisingPolyline(std::span<const QPointF> points, const QColor& color, double opacity,
                              double width);

    // For each row of an image, the first row of the run of equal rows it is in. A chart's
    // background mostly repeats the row above (its grid has few lines): copied through these, it
    // is read from a few rows that stay in the processor's cache, instead of from a large image
    // that has to come from memory every frame.
    static std::vector<int> repeatedRows(const QImage& image);
    // The same for an image that is a copy of a ground with those runs (see above), drawn on
    // only in the rows of `touched`: only those rows and their neighbours are compared.
    static std::vector<int> repeatedRows(const QImage& image, std::span<const int> groundRuns,
                                         const QRect& touched);

    QImage& image() const { return *image_; }
    // From the painter's coordinates to the image's pixels.
    const QTransform& transform() const { return transform_; }
    // The rectangle that may change, in the image's pixels.
    const QRect& clip() const { return clip_; }

private:
    PixelTarget(QImage* image, const QTransform& transform, const QRect& clip)
        : image_(image), transform_(transform), clip_(clip) {}

    QImage* image_;
    QTransform transform_;
    QRect clip_;
    std::vector<QPointF> mapped_; // the points in the image's pixels, reused between polylines
};

} // namespace vesk
