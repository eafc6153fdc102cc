#include "scope/curve_raster.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
} // namespace vesk
