#pragma once

#include "signal/point_list.h"

#include <QWidget>

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace vesk {

// The DC voltage trend: both channels' DC readings against time in a line chart on a darkened
// ground, in a panel of at most 800 x 500. A press on the chart marks the nearest readings and
// shows their values.
class MultimeterGraphScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize largestPanel{800, 500};
    static constexpr int animationMs = 150;

    explicit MultimeterGraphScreen(QWidget* parent = nullptr);
    // The histories of the DC feed (read, never kept); paused: acquisition is paused.
    void setInputs(const PointList& ch1History, const PointList& ch2History, bool paused = false);

    QChart* chart() const { return chart_; }
    bool isWaiting() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showValuesAt(const QPointF& value);
    void layoutPanel();

    QWidget* panel_;
    QChartView* view_;
    QChart* chart_;
    QLineSeries* ch1_;
    QLineSeries* ch2_;
    QScatterSeries* marks_[2];
    QValueAxis* xAxis_;
    QValueAxis* yAxis_;
    QLabel* waiting_;
};

} // namespace vesk
