#include "scope/raster/pixel_target.h"

#include "scope/raster/curve_raster.h"

#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace vesk {
namespace {

// Only a plain image reached by a scale and a shift is laid on directly; its clip is the
// painter's area in the image's pixels. Everything else gets Qt's painting: the chart's pixels
// would otherwise be blended wrongly, land off the painter's geometry, or go back in x.
TEST(PixelTarget, OnlyAPlainImageReachedByAScaleAndAShift) {
    struct Case {
        const char* what;
        QImage::Format format;
        std::function<void(QPainter&)> setUp;
        std::optional<QRect> clip; // none: no target
    } cases[] = {
        {"opaque", QImage::Format_RGB32, [](QPainter&) {}, QRect(10, 5, 40, 20)},
        {"premultiplied, scaled and shifted", QImage::Format_ARGB32_Premultiplied,
         [](QPainter& p) {
             p.translate(30, 20);
             p.scale(2, 2);
         },
         QRect(50, 30, 50, 30)}, // doubled and shifted, cut at the image's edge
        {"not premultiplied", QImage::Format_ARGB32, [](QPainter&) {}, std::nullopt},
        {"16-bit", QImage::Format_RGB16, [](QPainter&) {}, std::nullopt},
        {"rotated", QImage::Format_RGB32, [](QPainter& p) { p.rotate(10); }, std::nullopt},
        {"stretched", QImage::Format_RGB32, [](QPainter& p) { p.scale(2, 1); }, std::nullopt},
        {"mirrored", QImage::Format_RGB32, [](QPainter& p) { p.scale(-1, -1); }, std::nullopt},
        {"another composition", QImage::Format_RGB32,
         [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Source); }, std::nullopt},
    };
    for (const Case& c : cases) {
        QImage image(100, 60, c.format);
        QPainter p(&image);
        c.setUp(p);
        const auto target = PixelTarget::of(p, QRectF(10, 5, 40, 20));
        ASSERT_EQ(target.has_value(), c.clip.has_value()) << c.what;
        if (target) {
            EXPECT_EQ(&target->image(), &image) << c.what;
            EXPECT_EQ(target->clip(), *c.clip) << c.what;
        }
    }
    QPicture picture;
    QPainter p(&picture);
    EXPECT_FALSE(PixelTarget::of(p, QRectF(0, 0, 10, 10)));
}

// The base lands at the painter's shift within the clip, each row from the row it names; a base
// at another scale, off the pixel grid, or translucent over an opaque image is left to Qt.
TEST(PixelTarget, TheBaseIsCopiedRowByRowWithinTheClip) {
    QImage base(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < base.height(); ++y)
        for (int x = 0; x < base.width(); ++x)
            base.setPixel(x, y, qRgb(y, x, 7));
    const std::vector<int> rows = PixelTarget::repeatedRows(base);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    QImage flat(4, 5, QImage::Format_RGB32);
    flat.fill(qRgb(1, 2, 3));
    flat.setPixel(1, 2, qRgb(9, 9, 9));
    EXPECT_EQ(PixelTarget::repeatedRows(flat), (std::vector<int>{0, 0, 2, 3, 3}));
    // A copy of a ground drawn on in some rows has the runs the whole comparison finds, from
    // comparing only those rows: a run of the ground cut by them, or mended by them, included.
    QImage ground(4, 9, QImage::Format_RGB32);
    ground.fill(qRgb(1, 2, 3));
    for (int x = 0; x < 4; ++x)
        ground.setPixel(x, 6, qRgb(5, 5, 5));
    const std::vector<int> groundRuns = PixelTarget::repeatedRows(ground);
    for (const auto& [first, last] : {std::pair{2, 3}, std::pair{6, 6}, std::pair{0, 8}}) {
        QImage drawn = ground.copy();
        for (int y = first; y <= last; ++y)
            for (int x = 0; x < 4; ++x)
                drawn.setPixel(x, y, y == 6 ? qRgb(1, 2, 3) : qRgb(y, 0, 0));
        EXPECT_EQ(
            PixelTarget::repeatedRows(drawn, groundRuns, QRect(0, first, 4, last - first + 1)),
            PixelTarget::repeatedRows(drawn))
            << "rows " << first << " to " << last;
    }

    QImage image(20, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(255, 255, 255));
    {
        QPainter p(&image);
        p.translate(3, 2);
        auto target = PixelTarget::of(p, QRectF(2, 1, 100, 3)); // rows 1..3 of the base
        ASSERT_TRUE(target);
        const std::vector<int> source{5, 5, 0, 1, 1, 1}; // row 2 from row 0, row 3 from row 1
        ASSERT_TRUE(target->copyRows(base, source));
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int bx = x - 3, by = y - 2;
            const bool inside = bx >= 2 && bx < 8 && by >= 1 && by <= 3;
            const int from = by == 1 ? 5 : by - 2;
            const QRgb expected = inside ? base.pixel(bx, from) : qRgb(255, 255, 255);
            ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
        }

    const QImage translucent = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::pair<const char*, std::function<void(QPainter&)>> refused[] = {
        {"a shift by half a pixel", [](QPainter& p) { p.translate(0.5, 0); }},
        {"another scale", [](QPainter& p) { p.scale(2, 2); }},
    };
    for (const auto& [what, setUp] : refused) {
        QImage opaque(20, 12, QImage::Format_RGB32);
        opaque.fill(Qt::white);
        const QImage before = opaque;
        QPainter p(&opaque);
        setUp(p);
        const auto target = PixelTarget::of(p, QRectF(0, 0, 20, 12));
        ASSERT_TRUE(target) << what;
        EXPECT_FALSE(target->copyRows(base)) << what;
        p.end();
        EXPECT_EQ(opaque, before) << what;
    }
    QImage opaque(20, 12, QImage::Format_RGB32);
    QPainter p(&opaque);
    const auto target = PixelTarget::of(p, QRectF(0, 0, 20, 12));
    ASSERT_TRUE(target);
    EXPECT_FALSE(target->copyRows(translucent));
}

// A curve given in the painter's coordinates is laid where the rasteriser lays it in the image's
// pixels, its width scaled, within the clip; one that goes back in x is left to the caller.
TEST(PixelTarget, CurvesAreLaidInTheImagesPixels) {
    const std::vector<QPointF> curve{{0, 10}, {12, 2}, {30, 14}, {45, 6}};
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QImage blank = image;
    QImage expected = image;
    {
        QPainter p(&image);
        p.translate(5, 4);
        p.scale(2, 2);
        auto target = PixelTarget::of(p, QRectF(0, 0, 40, 30));
        ASSERT_TRUE(target);
        target->clipTo(QRectF(0, 0, 30, 30));
        EXPECT_TRUE(target->strokeRisingPolyline(curve, Qt::red, 0.8, 1.5));
        const std::vector<QPointF> back{{20, 5}, {10, 5}};
        EXPECT_FALSE(target->strokeRisingPolyline(back, Qt::green, 1, 1.5));
    }
    std::vector<QPointF> mapped;
    for (const QPointF& point : curve)
        mapped.push_back(point * 2 + QPointF(5, 4));
    strokeRisingPolyline(expected, mapped, Qt::red, 0.8, 3.0, QRect(5, 4, 60, 60));
    EXPECT_NE(image, blank);
    EXPECT_EQ(image, expected);
}

} // namespace
} // namespace vesk
