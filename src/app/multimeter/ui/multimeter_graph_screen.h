#pragma once

#include "multimeter/ui/trend_view.h"
#include "settings/observable.h"
#include "signal/point_list.h"

#include <QList>
#include <QPointF>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace vesk {

class CardPanel;
class Timer;

// The DC voltage trend: both channels' DC readings against time in a line chart on a darkened
// ground, in a panel of at most 800 x 500. A press on the chart marks the nearest readings and
// shows their values. A new reading's segment grows out of the last one over animationMs; what
// was drawn before stays as it is. The channels' colours follow the settings store. Built into the
// module libvesk_trend.so with Qt Charts (see TrendView).
class MultimeterGraphScreen : public TrendView {
    Q_OBJECT
public:
    static constexpr QSize largestPanel{800, 500};
    static constexpr int animationMs = 150;
    static constexpr int animationFrameMs = 16;

    explicit MultimeterGraphScreen(QWidget* parent = nullptr);
    ~MultimeterGraphScreen() override;
    // The histories of the DC feed (read, never kept); paused: acquisition is paused.
    void setInputs(const PointList& ch1History, const PointList& ch2History,
                   bool paused = false) override;

    QChart* chart() const { return chart_; }
    bool isWaiting() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // One channel's line: the readings it shows when settled, and where its new readings grow
    // from (the last reading shown before them), while they grow.
    struct Line {
        QList<QPointF> readings;
        qsizetype settled = 0; // readings before this index are drawn where they are
        std::optional<QPointF> growsFrom;
    };
    struct LegendItem {
        QWidget* square = nullptr;
        QLabel* name = nullptr;
    };
    void showValuesAt(const QPointF& value);
    void layoutPanel();
    void applyColours();
    // Widens the step of the time labels when they would not fit the axis at every 5 s.
    void fitTimeLabels();
    // Draws the new readings a share (0 to 1) of the way from where they grow to where they are.
    void drawLines(double share);
    void animationFrame();

    CardPanel* panel_;
    QChartView* view_;
    QChart* chart_;
    QLineSeries* ch1_;
    QLineSeries* ch2_;
    QScatterSeries* marks_[2];
    QValueAxis* xAxis_;
    QValueAxis* yAxis_;
    QLabel* waiting_;
    LegendItem legend_[2];
    Line lines_[2];
    std::unique_ptr<Timer> animation_;
    std::int64_t animationStartMs_ = 0;
    Subscription colours_;
};

} // namespace vesk
