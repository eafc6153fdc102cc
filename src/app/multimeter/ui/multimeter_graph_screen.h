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
class GrowingSegments;

// The DC voltage trend: both channels' DC readings against time in a line chart on a darkened
// ground, in a panel of at most 800 x 500. A press on the chart marks the nearest readings and
// shows their values. A new reading's segment grows out of the last one over animationMs; what
// was drawn before stays as it is. The channels' colours follow the settings store. Built into the
// module libvesk_trend.so with Qt Charts (see TrendView).
//
// While readings grow, the chart holds the lines up to where they grow from and is left alone: the
// growing segments are drawn by a small opaque widget over them, on a picture of the chart taken
// when they start, so that a frame of the animation repaints those few pixels and nothing under
// them (the chart, the panel, the darkened ground). Grown, they stay drawn there until the next
// reading or until anything under them changes; then the chart draws the whole lines.
class MultimeterGraphScreen : public TrendView {
    Q_OBJECT
public:
    static constexpr QSize largestPanel{800, 500};
    static constexpr int animationMs = 150;
    // Frames of the growth come at most this often, and at most one per device pixel the new
    // readings' segments grow by: a long trend's short segments take few frames or none.
    static constexpr int animationFrameMs = 33;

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
    // from (the last reading shown before them) until the chart draws them.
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
    // Places the growing segments' widgets over the chart, each on a fresh picture of what lies
    // under it. When anything under them changes (underChanged) they are taken away, and the next
    // frame places them again; once grown, the chart draws the whole lines (settle).
    void placeGrowth();
    void clearGrowth();
    void settle();
    void underChanged();
    QPointF inViewport(const QPointF& value) const;
    int frameInterval() const;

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
    int frameMs_ = animationFrameMs;
    // Both channels' growing segments: one widget, or two while their boxes lie apart.
    GrowingSegments* growth_[2] = {};
    bool growthPlaced_ = false;
    Subscription colours_;
};

} // namespace vesk
