#pragma once

#include <QPointF>
#include <QRectF>

namespace vesk {

// The oscilloscope display's coordinates on a rectangle of pixels: seven vertical divisions, from
// -3.5 at the bottom edge to +3.5 at the top, and across the width either the window's samples
// 0 to 255 in ten columns (time and spectrum displays) or -3.5 to +3.5 divisions (XY). The chart
// and the piano's preview draw with it, the cursors are dragged with it and the gestures read
// positions with it.
struct DisplayGeometry {
    static constexpr double divisions = 7.0;
    static constexpr double top = divisions / 2;
    static constexpr double lastSample = 255.0;
    static constexpr int columns = 10;
    static constexpr double columnWidth = lastSample / columns;
    // The gestures spread the window's 256 trigger positions over the whole width.
    static constexpr double windowPositions = 256.0;

    QRectF rect;
    double xMin = 0.0;
    double xMax = lastSample;

    static DisplayGeometry time(const QRectF& rect) { return {rect, 0.0, lastSample}; }
    static DisplayGeometry xy(const QRectF& rect) { return {rect, -top, top}; }

    bool isEmpty() const { return rect.isEmpty(); }

    double xToPx(double x) const { return rect.left() + (x - xMin) / (xMax - xMin) * rect.width(); }
    double pxToX(double px) const {
        return xMin + (px - rect.left()) / rect.width() * (xMax - xMin);
    }
    double yToPx(double y) const { return rect.bottom() - (y + top) / divisions * rect.height(); }
    double pxToY(double py) const { return (rect.bottom() - py) / rect.height() * divisions - top; }
    QPointF toPx(double x, double y) const { return {xToPx(x), yToPx(y)}; }

    // The trigger position (0 to 256) under a horizontal pixel position.
    double windowPositionAt(double px) const {
        return (px - rect.left()) / rect.width() * windowPositions;
    }
    // The position as fractions of the width and height (0,0 top left; 1,1 bottom right).
    QPointF fractionAt(QPointF px) const {
        return {(px.x() - rect.left()) / rect.width(), (px.y() - rect.top()) / rect.height()};
    }
};

} // namespace vesk
