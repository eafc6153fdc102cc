#include "signal/display_geometry.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Like the ticks of a ruler: where grid lines and edges fall on a 510 x 700 display placed at
// (10, 20), and back again.
TEST(DisplayGeometry, MapsDivisionsAndSamplesToPixelsAndBack) {
    const QRectF rect(10, 20, 510, 700);
    const auto time = DisplayGeometry::time(rect);
    const struct {
        double x, px;
    } columns[] = {{0, 10}, {25.5, 61}, {127.5, 265}, {229.5, 469}, {255, 520}};
    for (const auto& c : columns) {
        EXPECT_DOUBLE_EQ(time.xToPx(c.x), c.px) << c.x;
        EXPECT_DOUBLE_EQ(time.pxToX(c.px), c.x) << c.px;
    }
    const struct {
        double y, py;
    } rows[] = {{3.5, 20}, {3, 70}, {1, 270}, {0, 370}, {-2, 570}, {-3.5, 720}};
    for (const auto& r : rows) {
        EXPECT_DOUBLE_EQ(time.yToPx(r.y), r.py) << r.y;
        EXPECT_DOUBLE_EQ(time.pxToY(r.py), r.y) << r.py;
    }

    const auto xy = DisplayGeometry::xy(rect);
    EXPECT_DOUBLE_EQ(xy.xToPx(-3.5), 10);
    EXPECT_DOUBLE_EQ(xy.xToPx(0), 265);
    EXPECT_DOUBLE_EQ(xy.xToPx(1), 265 + 510.0 / 7);
    EXPECT_EQ(xy.toPx(3.5, 3.5), QPointF(520, 20));

    // The gestures: the full width holds 256 trigger positions; fractions for the triangles.
    EXPECT_DOUBLE_EQ(time.windowPositionAt(10), 0);
    EXPECT_DOUBLE_EQ(time.windowPositionAt(265), 128);
    EXPECT_DOUBLE_EQ(time.windowPositionAt(520), 256);
    EXPECT_EQ(time.fractionAt(QPointF(265, 720)), QPointF(0.5, 1));
    EXPECT_TRUE(DisplayGeometry::time(QRectF()).isEmpty());
}

} // namespace
} // namespace vesk
