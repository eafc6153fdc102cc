#include "scope/raster/curve_raster.h"

#include "scope/raster/curve_raster_plain.h"
#include "scope/raster/pixel_target.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace vesk {
namespace {

// How much colour a curve laid on a transparent image: the sum of alpha over all pixels.
double ink(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum / 255;
}

QImage blank() {
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The fast stroke lays down as much colour as Qt's antialiased stroker does, in the same place.
TEST(CurveRaster, AStrokeMatchesQtsStrokeOfTheSamePolyline) {
    const std::vector<std::vector<QPointF>> curves = {
        {{10, 50}, {190, 50}},                                // flat
        {{10, 90}, {40, 10}, {41, 90}, {120, 60}, {190, 61}}, // steep, a spike, shallow
        {{20, 20}, {20, 80}, {60, 80}},                       // a vertical step
    };
    for (const auto& curve : curves) {
        QImage fast = blank();
        const QRect rows = strokeRisingPolyline(fast, curve, Qt::white, 1.0, 2.0, fast.rect());
        QImage reference = blank();
        QPainter p(&reference);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(curve.data(), static_cast<int>(curve.size()));
        p.end();
        EXPECT_NEAR(ink(fast), ink(reference), 0.06 * ink(reference));
        double top = 1e9, bottom = -1e9;
        for (const QPointF& point : curve) {
            top = std::min(top, point.y());
            bottom = std::max(bottom, point.y());
        }
        EXPECT_LE(rows.top(), top - 1);
        EXPECT_GE(rows.bottom(), bottom);
        EXPECT_LE(rows.bottom(), bottom + 2);
    }
    // Half the opacity, half the colour; a curve that goes back in x is left to Qt.
    QImage half = blank();
    strokeRisingPolyline(half, curves[0], Qt::white, 0.5, 2.0, half.rect());
    EXPECT_NEAR(ink(half), 180, 6);
    QImage backwards = blank();
    const std::vector<QPointF> back{{50, 10}, {40, 20}};
    EXPECT_TRUE(strokeRisingPolyline(backwards, back, Qt::white, 1, 2, backwards.rect()).isEmpty());
    EXPECT_EQ(ink(backwards), 0);
}

TEST(CurveRaster, TheAreaUnderAPolylineIsFilledToTheBottomOnly) {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    const std::vector<QPointF> line{{0, 20}, {100, 60}};
    const AreaUnder area{line, QColor(255, 255, 255, 128)};
    const QRect rows = fillUnderRisingPolylines(image, image, {&area, 1}, 90, image.rect());
    EXPECT_EQ(rows, QRect(QPoint(0, 20), QPoint(99, 89)));
    EXPECT_EQ(qRed(image.pixel(0, 19)), 0);
    EXPECT_EQ(qRed(image.pixel(0, 20)), 128);
    EXPECT_EQ(qRed(image.pixel(99, 59)), 0);
    EXPECT_EQ(qRed(image.pixel(99, 60)), 128);
    EXPECT_EQ(qRed(image.pixel(50, 95)), 0);     // below the bottom
    EXPECT_EQ(qAlpha(image.pixel(50, 50)), 255); // an opaque image stays opaque
}

// Several areas from a ground into another image: each where it reaches, both where they
// overlap, in order; the rows from the highest top down are remade whole, beside the clip too.
TEST(CurveRaster, AreasAreLaidTogetherOverTheGround) {
    QImage ground(64, 40, QImage::Format_RGB32);
    ground.fill(qRgb(0, 0, 0));
    for (int x = 0; x < 64; ++x)
        ground.setPixel(x, 15, qRgb(255, 255, 255));     // a line of the grid
    const std::vector<QPointF> high{{0, 10}, {32, 10}};  // columns 0..31
    const std::vector<QPointF> low{{16, 20}, {64, 20}};  // columns 16..63
    const std::vector<QPointF> back{{40, 5}, {30, 5}};   // goes back in x: left out
    const std::vector<QPointF> under{{0, 35}, {64, 35}}; // below the bottom: no pixel
    const QRect clip(0, 0, 60, 40);
    struct Case {
        int x, y;
        QRgb expected;
    } cases[] = {
        {5, 9, qRgb(9, 9, 9)},                                  // above every top: not remade
        {5, 12, qRgb(128, 0, 0)},     {40, 12, qRgb(0, 0, 0)},  // the first area only
        {5, 15, qRgb(255, 126, 126)}, {5, 16, qRgb(128, 0, 0)}, // over the grid's line, after it
        {40, 25, qRgb(0, 0, 128)},                              // the second
        {20, 25, qRgb(63, 0, 128)},                             // both, the second over the first
        {62, 25, qRgb(0, 0, 0)},                                // beside the clip: the ground
        {20, 35, qRgb(9, 9, 9)},                                // below the bottom
    };
    // Two areas are picked from rows made in advance, more are blended pixel by pixel: the same.
    for (const bool fourth : {false, true}) {
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(qRgb(9, 9, 9)); // what the last areas left
        std::vector<AreaUnder> areas = {{high, QColor(255, 0, 0, 128)},
                                        {low, QColor(0, 0, 255, 128)},
                                        {back, QColor(0, 255, 0, 255)}};
        if (fourth)
            areas.push_back({under, QColor(0, 255, 0, 255)});
        EXPECT_EQ(fillUnderRisingPolylines(image, ground, areas, 30, clip),
                  QRect(QPoint(0, 10), QPoint(59, 29)));
        for (const Case& c : cases)
            EXPECT_EQ(image.pixel(c.x, c.y), c.expected) << c.x << "," << c.y << " " << fourth;
    }
}

// Random curves, images and colours for comparing the fast kernels with their plain versions.
// Each case has its own seed, so that a failure names the case that shows it.
struct RandomCase {
    explicit RandomCase(unsigned seed) : engine(seed) {}

    std::mt19937 engine;

    double uniform(double from, double to) {
        return std::uniform_real_distribution<double>(from, to)(engine);
    }
    int integer(int from, int to) { return std::uniform_int_distribution<int>(from, to)(engine); }
    bool chance(double p) { return uniform(0, 1) < p; }

    // Small images, so that row counts that are not a multiple of four and curves that leave the
    // image on every side are common.
    QSize size() { return {integer(1, 90), integer(1, 70)}; }

    // Pixels a chart may hold: opaque in an RGB32 image, premultiplied in an ARGB32 one.
    QImage image(QSize size, QImage::Format format) {
        QImage out(size, format);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int alpha = format == QImage::Format_RGB32 ? 255 : integer(0, 255);
                out.setPixel(x, y,
                             qRgba(integer(0, alpha), integer(0, alpha), integer(0, alpha), alpha));
            }
        return out;
    }
    QImage::Format format() {
        return chance(0.5) ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    }

    // A polyline whose x never decreases: upright steps, repeated points, flat and steep runs,
    // starting and ending in or beside the image.
    std::vector<QPointF> polyline(QSize size) {
        std::vector<QPointF> points;
        const int count = integer(1, 40);
        double x = uniform(-12, size.width() * 0.8);
        double y = uniform(-8, size.height() + 8);
        for (int i = 0; i < count; ++i) {
            points.emplace_back(x, y);
            const int step = integer(0, 9);
            x += step == 0 ? 0.0 : step < 8 ? uniform(0, 4) : uniform(4, 30);
            y = chance(0.2)   ? y
                : chance(0.3) ? y + uniform(-1.5, 1.5)
                              : uniform(-8, size.height() + 8);
        }
        return points;
    }

    // The whole image, or a rectangle that may reach beyond it.
    QRect clip(QSize size) {
        if (chance(0.3))
            return QRect(QPoint(), size);
        const int left = integer(-5, size.width()), top = integer(-5, size.height());
        return QRect(left, top, integer(0, size.width() + 5), integer(0, size.height() + 5));
    }

    QColor color() {
        return QColor(integer(0, 255), integer(0, 255), integer(0, 255), integer(0, 255));
    }
    double opacity() { return chance(0.2) ? 1.0 : uniform(-0.1, 1.1); }
    double width() { return chance(0.05) ? 0.0 : uniform(0.3, 7); }
};

// The largest difference of one colour channel between two images of the same size and format.
int worstChannelDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = reinterpret_cast<const QRgb*>(a.constScanLine(y))[x];
            const QRgb q = reinterpret_cast<const QRgb*>(b.constScanLine(y))[x];
            for (int shift = 0; shift < 32; shift += 8)
                worst =
                    std::max(worst, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
        }
    return worst;
}

// Whether every pixel that differs between the images lies within the rectangle.
bool changesWithin(const QImage& before, const QImage& after, const QRect& rect) {
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y) && !rect.contains(x, y))
                return false;
    return true;
}

// The SSE2 stroke and rasteriser against their plain versions, which work out the same coverage
// and weight of each pixel one at a time: the same pixels to the bit, the same rows answered
// (the chart repaints and restores only those), and nothing laid outside them or the clip.
TEST(CurveRaster, TheFastStrokeAndRasteriserGiveTheirPlainVersionsPixels) {
    for (unsigned seed = 1; seed <= 400; ++seed) {
        RandomCase random(seed);
        const QSize size = random.size();
        const QImage ground = random.image(size, random.format());
        const auto points = random.polyline(size);
        const QColor color = random.color();
        const double opacity = random.opacity(), width = random.width();
        const QRect clip = random.clip(size);

        QImage fast = ground, plain = ground;
        const QRect fastRows = strokeRisingPolyline(fast, points, color, opacity, width, clip);
        const QRect plainRows =
            plain::strokeRisingPolyline(plain, points, color, opacity, width, clip);
        ASSERT_EQ(worstChannelDifference(fast, plain), 0) << "case " << seed;
        ASSERT_EQ(fastRows, plainRows) << "case " << seed;
        ASSERT_TRUE(changesWithin(ground, fast, fastRows & clip)) << "case " << seed;

        const CurveCoverage coverage = rasterizeRisingPolyline(size, points, width, clip);
        const CurveCoverage plainCoverage =
            plain::rasterizeRisingPolyline(size, points, width, clip);
        ASSERT_EQ(coverage.index, plainCoverage.index) << "case " << seed;
        ASSERT_EQ(coverage.coverage, plainCoverage.coverage) << "case " << seed;
        ASSERT_EQ(coverage.rows, plainCoverage.rows) << "case " << seed;

        QImage blended = ground, plainBlended = ground;
        blendCoverage(blended, coverage, color, opacity);
        plain::blendCoverage(plainBlended, coverage, color, opacity);
        ASSERT_EQ(worstChannelDifference(blended, plainBlended), 0) << "case " << seed;
        ASSERT_TRUE(changesWithin(ground, blended, coverage.rows & clip)) << "case " << seed;
    }
}

// Several overlapping curves laid a band of columns at a time give the pixels of laying them one
// after the other: each pixel still gets the curves in order. The images are wide enough for
// several bands; some cases hold a curve rasterised for an image of another width.
TEST(CurveRaster, CurvesLaidTogetherMatchThemLaidOneByOne) {
    int laidSomething = 0;
    for (unsigned seed = 1; seed <= 100; ++seed) {
        RandomCase random(seed);
        const QSize size(random.integer(1, 5 * CurveCoverage::bandWidth), random.integer(1, 40));
        const QImage ground = random.image(size, random.format());
        const bool otherWidth = random.chance(0.2);
        std::vector<CurveCoverage> curves;
        std::vector<CoverageLayer> layers;
        const int count = random.integer(0, 6);
        curves.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // The other width keeps the rows' length, so its pixels still land in the image.
            const QSize made =
                otherWidth && i == 0 ? QSize(size.width() + 70, size.height() / 2) : size;
            curves.push_back(rasterizeRisingPolyline(made, random.polyline(size),
                                                     random.width() * 3, QRect(QPoint(), made)));
            layers.push_back({&curves.back(), random.color(), random.opacity()});
        }
        QImage together = ground, oneByOne = ground;
        blendCoverages(together, layers);
        for (const CoverageLayer& layer : layers)
            blendCoverage(oneByOne, *layer.curve, layer.color, layer.opacity);
        ASSERT_EQ(worstChannelDifference(together, oneByOne), 0) << "case " << seed;
        laidSomething += worstChannelDifference(together, ground) > 0 ? 1 : 0;
    }
    EXPECT_GT(laidSomething, 50); // most cases lay pixels, so the comparison is a real one
}

// A persistence curve is rasterised once (coverage levels of 1/255) and blended at a new opacity
// in later frames, where a live trace is stroked straight from its coverage. The level's rounding
// moves a pixel's weight by at most one 256th of the colour's difference, so the two may differ
// by one in a channel, never more.
TEST(CurveRaster, APersistenceCurveLooksLikeTheStrokeOfTheSamePolyline) {
    int differing = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        RandomCase random(seed);
        const QSize size = random.size();
        const QImage ground = random.image(size, random.format());
        const auto points = random.polyline(size);
        const QColor color = random.color();
        const double opacity = random.opacity(), width = random.width();
        const QRect clip = random.clip(size);

        QImage stroked = ground, persistent = ground;
        strokeRisingPolyline(stroked, points, color, opacity, width, clip);
        blendCoverage(persistent, rasterizeRisingPolyline(size, points, width, clip), color,
                      opacity);
        const int worst = worstChannelDifference(stroked, persistent);
        ASSERT_LE(worst, 1) << "case " << seed;
        differing += worst;
    }
    EXPECT_GT(differing, 0); // the cases reach the levels' rounding, so the bound is a real one
}

// Areas from a ground, in place or into another image, against the plain fill that remakes each
// pixel of those rows from the ground and every area over it: the same pixels to the bit and the
// same rectangle. One or two areas take the rows made in advance, three or more the blending per
// pixel. Half the cases are told which ground rows repeat the one above (as the chart tells it),
// in place too, where a row above may already hold the areas.
TEST(CurveRaster, AreasMatchTheirPlainFillToTheBit) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        RandomCase random(seed);
        const QSize size = random.size();
        const QImage::Format format = random.format();
        const QImage ground = random.image(size, format);
        // Grounds like a chart's: runs of equal rows.
        QImage groundWithRuns = ground;
        for (int y = 1; y < size.height(); ++y)
            if (random.chance(0.7))
                std::memcpy(groundWithRuns.scanLine(y), groundWithRuns.constScanLine(y - 1),
                            static_cast<std::size_t>(size.width()) * 4);
        const int count = random.integer(0, 4);
        std::vector<std::vector<QPointF>> polylines;
        for (int i = 0; i < count; ++i)
            polylines.push_back(random.polyline(size));
        std::vector<AreaUnder> areas;
        for (const auto& points : polylines)
            areas.push_back({points, random.color()});
        const double bottom = random.uniform(-5, size.height() + 5);
        const QRect clip = random.clip(size);
        const bool inPlace = random.chance(0.5);
        const std::vector<int> runs =
            random.chance(0.5) ? PixelTarget::repeatedRows(groundWithRuns) : std::vector<int>();

        QImage fast = inPlace ? groundWithRuns : random.image(size, format);
        QImage plain = fast;
        const QRect fastRect =
            inPlace ? fillUnderRisingPolylines(fast, fast, areas, bottom, clip, runs)
                    : fillUnderRisingPolylines(fast, groundWithRuns, areas, bottom, clip, runs);
        const QRect plainRect =
            inPlace ? plain::fillUnderRisingPolylines(plain, plain, areas, bottom, clip)
                    : plain::fillUnderRisingPolylines(plain, groundWithRuns, areas, bottom, clip);
        ASSERT_EQ(worstChannelDifference(fast, plain), 0) << "case " << seed;
        ASSERT_EQ(fastRect, plainRect) << "case " << seed;
    }
}

// Areas laid straight into a larger image (a window's pixels, the chart somewhere inside it, only
// part of it to be repainted) are the areas laid into an image of the ground's size, clipped to
// that part, and placed there; nothing outside that part changes.
TEST(CurveRaster, AreasLaidIntoALargerImageAreTheAreasPlacedThere) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
        RandomCase random(seed);
        const QSize size = random.size();
        const QImage::Format format = random.format();
        const QImage ground = random.image(size, format);
        std::vector<std::vector<QPointF>> polylines;
        for (int i = random.integer(1, 3); i > 0; --i)
            polylines.push_back(random.polyline(size));
        std::vector<AreaUnder> areas;
        for (const auto& points : polylines)
            areas.push_back({points, random.color()});
        const double bottom = random.uniform(-5, size.height() + 5);
        const QRect clip = random.clip(size);
        const QImage before = random.image(size + QSize(30, 20), format);
        const QPoint at(random.integer(0, 30), random.integer(0, 20));
        const QRect writable = random.clip(before.size());
        const std::vector<int> runs =
            random.chance(0.5) ? PixelTarget::repeatedRows(ground) : std::vector<int>();

        QImage large = before;
        const QRect rows =
            fillUnderRisingPolylines(large, at, writable, ground, areas, bottom, clip, runs);
        // The same in an image of the ground's size, clipped to the part that may be written.
        const QRect part = (writable & large.rect()).translated(-at).intersected(ground.rect());
        QImage small = before.copy(QRect(at, size));
        const QRect smallRows =
            fillUnderRisingPolylines(small, ground, areas, bottom, clip & part, runs);
        ASSERT_EQ(rows, smallRows) << "case " << seed;
        for (int y = 0; y < large.height(); ++y)
            for (int x = 0; x < large.width(); ++x) {
                const QPoint inGround = QPoint(x, y) - at;
                const QRgb expected =
                    part.contains(inGround) ? small.pixel(inGround) : before.pixel(x, y);
                ASSERT_EQ(large.pixel(x, y), expected)
                    << "case " << seed << " at " << x << "," << y;
            }
    }
}

} // namespace
} // namespace vesk
