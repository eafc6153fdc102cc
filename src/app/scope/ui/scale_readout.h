#pragma once

#include "scope/scope_types.h"
#include "scope/ui/scope_chart.h"

#include <QPainterPath>
#include <QWidget>

namespace vesk {

// The scale read-out in the chart's top right corner: time per division, the channels' volts per
// division, the math scale when math is on, and the CLIPPING warning.
class ScaleReadout : public QWidget {
    Q_OBJECT
public:
    explicit ScaleReadout(QWidget* parent = nullptr);
    void setInputs(const ScopeState& state, const ChartStyle& style);
    QSize sizeHint() const override;
    // The boxes it paints (the scales, and the warning below them), in its own coordinates: the
    // gap between them hides nothing.
    QPainterPath boxes() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Line {
        QString text;
        QColor color;
        bool bold;
    };
    QRectF scalesBox() const;
    QRectF warningBox() const;

    std::vector<Line> lines_;
    bool clipping_ = false;
};

// The zoom overlay of scale mode: four arrow labels naming what a tap in each triangle of the chart
// does. Pointer events pass through to the chart underneath.
class ZoomOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ZoomOverlay(QWidget* parent = nullptr);
    void setSpectrum(bool spectrum);
    // The boxes it paints, in its own coordinates: the rest of it hides nothing.
    QPainterPath boxes() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Label {
        QRectF box;
        QString arrow;
        QString text;
    };
    std::vector<Label> labels() const;
    QFont textFont() const;

    bool spectrum_ = false;
};

} // namespace vesk
